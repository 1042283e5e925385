// Small keyed caches of the terrain subsystem: a bounded ordered map and its least-recently-used form.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace quorvis
{
namespace utility
{

/// An ordered map with a capacity and a use counter that only grows. Subclasses decide what to evict.
template <typename K, typename V> class Cache
{
public:
    virtual ~Cache() = default;

    virtual bool contains(const K& key) const { return entries.count(key) != 0; }
    virtual unsigned size() const { return unsigned(entries.size()); }
    virtual unsigned getCapacity() const { return capacity; }
    /// A smaller capacity evicts nothing now; each later new key evicts one entry.
    virtual void setCapacity(unsigned value) { capacity = value; }
    /// Stores the entry under the key, replacing any, and answers it.
    virtual V& setEntry(const K& key, const V& value) { return entries[key] = value; }
    /// onRemove, then forgets the key (nothing happens for an unknown key).
    virtual void remove(const K& key)
    {
        onRemove(key);
        entries.erase(key);
    }
    /// Told before a key is forgotten; does nothing here.
    virtual void onRemove(const K&) {}

protected:
    explicit Cache(unsigned capacity) : capacity(capacity) {}

    std::map<K, V> entries;
    unsigned capacity;
    uint32_t useCounter = 0;
};

/// Values carry a use stamp; the entry with the smallest stamp goes first (among equal stamps the
/// smallest key). Stamps compare as unsigned 32-bit numbers.
template <typename K, typename T> class LRUCache : public Cache<K, std::pair<T, uint32_t>>
{
public:
    using Entry = std::pair<T, uint32_t>;

    explicit LRUCache(unsigned capacity) : Cache<K, Entry>(capacity) {}

    /// insert; see there.
    virtual void add(const K& key, const T& value) { insert(key, value); }
    /// The stored value; its stamp does not change. Callers ask contains first.
    virtual T get(const K& key) { return this->entries.at(key).first; }
    /// A known key is touched and keeps its value (the offered one is not stored). A new key evicts the
    /// least recently used entry when the cache is full, then is stored and touched. With capacity 0
    /// nothing is stored: null, and the value stays the caller's.
    virtual Entry* insert(const K& key, const T& value)
    {
        if (this->contains(key))
            return touch(key);
        if (this->capacity == 0)
            return nullptr;
        if (this->size() >= this->capacity && !this->entries.empty())
        {
            auto oldest = this->entries.begin();
            for (auto it = this->entries.begin(); it != this->entries.end(); ++it)
                if (it->second.second < oldest->second.second)
                    oldest = it;
            this->remove(K(oldest->first));
        }
        this->setEntry(key, Entry(value, 0));
        return touch(key);
    }
    /// Makes the entry the most recently used; null for an unknown key.
    virtual Entry* touch(const K& key)
    {
        auto it = this->entries.find(key);
        if (it == this->entries.end())
            return nullptr;
        it->second.second = ++this->useCounter;
        return &it->second;
    }
};

} // namespace utility
} // namespace quorvis
