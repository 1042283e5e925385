/*
 * Turns element text into finite doubles and folds an element's transformation children into one
 * matrix. A malformed number travels up as nullopt through both numbers overloads to transformOf,
 * so one bad child fails the whole transform instead of being skipped.
 */
#include "platform/dynamics_utils/ColladaTransforms.h"

#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace quorvis::dynamics_utils::collada
{

std::optional<std::vector<double>> numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
    {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // The whole word must be consumed: "1.5x" stops at the x and is refused. The finite check
        // refuses "nan" and "inf", which strtod accepts.
        if (end != word.c_str() + word.size() || !std::isfinite(value))
            return std::nullopt;
        values.push_back(value);
    }
    // Empty or blank text gives an empty list, not nullopt; the overload with a count turns that
    // into a failure.
    return values;
}

std::optional<std::vector<double>> numbers(const XmlElement* element, std::size_t count)
{
    if (!element)
        return std::nullopt;
    std::optional<std::vector<double>> values = numbers(element->text);
    if (!values || values->size() != count)
        return std::nullopt;
    return values;
}

std::optional<gmtl::Matrix44d> transformOf(const XmlElement& element, bool* ignoredScale)
{
    gmtl::Matrix44d result;
    for (const auto& child : element.children)
    {
        gmtl::Matrix44d step;
        if (child->name == "translate")
        {
            const auto v = numbers(child.get(), 3);
            if (!v)
                return std::nullopt;
            step = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d((*v)[0], (*v)[1], (*v)[2]));
        }
        else if (child->name == "rotate")
        {
            const auto v = numbers(child.get(), 4);
            if (!v)
                return std::nullopt;
            // The text has the axis first and degrees last, the constructor radians first: "0 0 1
            // 90" becomes pi/2 about Z.
            step = gmtl::makeRot<gmtl::Matrix44d>(
                gmtl::AxisAngled((*v)[3] * M_PI / 180.0, (*v)[0], (*v)[1], (*v)[2]));
        }
        else if (child->name == "matrix")
        {
            const auto v = numbers(child.get(), 16);
            if (!v)
                return std::nullopt;
            // The text lists the matrix row by row, so the translation is its 4th, 8th and 12th
            // number; a plain column-wise set would transpose it.
            step.setTranspose(v->data());
        }
        else
        {
            if (child->name == "scale" && ignoredScale)
                *ignoredScale = true;
            continue;
        }
        // Multiplying on the right makes the last child act on a point first: translate "1 0 0"
        // followed by rotate "0 0 1 90" sends (1, 0, 0) to (0, 1, 0) and then to (1, 1, 0).
        gmtl::postMult(result, step);
    }
    return result;
}

std::string stripHash(const std::string& reference)
{
    return !reference.empty() && reference[0] == '#' ? reference.substr(1) : reference;
}

} // namespace quorvis::dynamics_utils::collada
