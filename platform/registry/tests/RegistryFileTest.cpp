// The REGEDIT4 store: value types, escapes, continuation lines, embedded NULs, key look-up and refusals.
#include "platform/registry/RegistryFile.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvis
{
namespace registry
{
namespace
{

namespace fs = std::filesystem;

const std::string KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvis\\ostrelle\\terrains\\v1";

// Gives each test a folder named after the process id and removes it with its contents afterwards.
class RegistryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("registry_test_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode puts the line ends on disk exactly as the test spells them. Each call overwrites
    // the same file.
    std::string write(const std::string& content)
    {
        const fs::path path = folder / "terrains.reg";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path folder;
};

std::string text(const Value& value)
{
    // Built from the byte range, so embedded and trailing NULs are kept for the comparison.
    return std::string(value.data.begin(), value.data.end());
}

TEST_F(RegistryFileTest, ReadsEveryValueKindOfTheKey)
{
    RegistryFile file;
    std::string error;
    // Holds one line for each form of value, with Windows line ends. The "cut" value has a NUL in
    // its middle and is split by a continuation whose second line is indented.
    ASSERT_TRUE(file.load(write("REGEDIT4\r\n\r\n; installed terrains\r\n[" + KEY +
                                "]\r\n\"desert\"=\"/opt/terrains/desert\"\r\n"
                                "\"quoted\"=\"C:\\\\Terrains\\\\\\\"q\\\"\"\r\n"
                                "\"count\"=dword:0000002a\r\n"
                                "\"cut\"=hex(1):2f,74,00,78,\\\r\n  79,00\r\n"
                                "\"blob\"=hex:01,02\r\n@=\"default\"\r\n"),
                          error))
        << error;
    // The path differs from KEY in case throughout, so only a comparison that ignores case finds
    // it.
    const Key* key = file.openKey("hkey_local_machine\\software\\quorvis\\ostrelle\\terrains\\V1");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 6u);
    EXPECT_EQ(key->values[0].name, "desert");
    EXPECT_EQ(key->values[0].type, ValueType::String);
    // The length is given because a string made from the literal alone would stop at the NUL: 20
    // characters and the terminator make 21.
    EXPECT_EQ(text(key->values[0]), std::string("/opt/terrains/desert\0", 21));
    EXPECT_EQ(text(*key->find("QUOTED")), std::string("C:\\Terrains\\\"q\"\0", 16));
    EXPECT_EQ(key->find("count")->type, ValueType::Dword);
    // Hexadecimal 2a is 42 and sits in the first byte, the least significant one.
    EXPECT_EQ(key->find("count")->data, (std::vector<uint8_t>{42, 0, 0, 0}));
    EXPECT_EQ(key->find("cut")->type, ValueType::String);
    // The six bytes come from both lines: 2f 74 00 78 from the first and 79 00 from the second.
    EXPECT_EQ(text(*key->find("cut")), std::string("/t\0xy\0", 6));
    EXPECT_EQ(key->find("blob")->type, ValueType::Binary);
    EXPECT_EQ(text(*key->find("")), std::string("default\0", 8));
    // A path below an existing key is not found; the whole path has to match, not just its
    // beginning.
    EXPECT_EQ(file.openKey(KEY + "\\sub"), nullptr);
}

TEST_F(RegistryFileTest, KeysNamedTwiceGatherAndLaterValuesWin)
{
    RegistryFile file;
    std::string error;
    // Another key stands between the two blocks of KEY, so the second block has to find the
    // earlier entry again and not just continue the last one.
    ASSERT_TRUE(file.load(write("Windows Registry Editor Version 5.00\n[" + KEY + "]\n\"a\"=\"1\"\n[HKEY_LOCAL_MACHINE\\X]\n[" +
                                KEY + "]\n\"b\"=\"2\"\n\"A\"=\"3\"\n"),
                          error));
    const Key* key = file.openKey(KEY);
    ASSERT_NE(key, nullptr);
    // Three value lines leave two values, because "A" replaces "a" despite the different case.
    ASSERT_EQ(key->values.size(), 2u);
    EXPECT_EQ(text(*key->find("a")), std::string("3\0", 2));
    EXPECT_EQ(text(*key->find("b")), std::string("2\0", 2));
}

TEST_F(RegistryFileTest, RefusesWhatIsNotTheFormatSayingWhere)
{
    // Each case pairs a faulty file with a part of the expected message, for most of them with the
    // line number. The number 123456789 has nine digits, one more than a dword may have, and 1g is
    // not hexadecimal.
    const struct
    {
        std::string content;
        std::string reason;
    } cases[] = {
        {"", "empty file"},
        {"[" + KEY + "]\n", ":1: not a registry file"},
        {"REGEDIT4\n\"a\"=\"1\"\n", ":2: a value before the first key"},
        {"REGEDIT4\n[" + KEY + "\n", ":2: a key line must end in ']'"},
        {"REGEDIT4\n[" + KEY + "]\n\"a\"=\"open\n", ":3: cannot read the value of \"a\""},
        {"REGEDIT4\n[" + KEY + "]\n\"a\"=dword:123456789\n", ":3: cannot read"},
        {"REGEDIT4\n[" + KEY + "]\n\"a\"=hex:1g\n", ":3: cannot read"},
        {"REGEDIT4\n[" + KEY + "]\na=\"1\"\n", ":3: a value name must be quoted"},
        {"REGEDIT4\n[" + KEY + "]\n\"a\"=hex:01,\\\n", "continues past the end"},
    };
    for (const auto& c : cases)
    {
        RegistryFile file;
        std::string error;
        EXPECT_FALSE(file.load(write(c.content), error)) << c.content;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Several cases fail only after the key line was read, so this shows that a half-read key
        // is not kept.
        EXPECT_EQ(file.openKey(KEY), nullptr);
    }
    RegistryFile file;
    std::string error;
    EXPECT_FALSE(file.load((folder / "missing.reg").string(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(RegistryFileTest, PathComesFromTheVariableOrSitsBesideTheConfiguration)
{
    ::unsetenv(PATH_VARIABLE);
    utility::CoreConfiguration::setConfigFileName("/srv/root/config.xml");
    // With the variable unset, the file name is put in the folder of the configuration file.
    EXPECT_EQ(RegistryFile::defaultPath(), "/srv/root/terrains.reg");
    ::setenv(PATH_VARIABLE, "/elsewhere/machine.reg", 1);
    // The configuration name is still set here, so this shows that the variable takes precedence.
    EXPECT_EQ(RegistryFile::defaultPath(), "/elsewhere/machine.reg");
    ::setenv(PATH_VARIABLE, "", 1);
    // An empty variable falls back to the configuration's folder just as an unset one does.
    EXPECT_EQ(RegistryFile::defaultPath(), "/srv/root/terrains.reg");
    ::unsetenv(PATH_VARIABLE);
}

} // namespace
} // namespace registry
} // namespace quorvis
