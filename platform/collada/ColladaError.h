// The failure of reading a COLLADA file: what is wrong and where, without the file name.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvis::dynamics_utils
{

/// Thrown only while a file is read; the reader catches it and logs it with the file name.
class ColladaError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvis::dynamics_utils
