// Reading numbers and transformation elements of a Collada document.
#pragma once

#include "platform/dynamics_utils/XmlElement.h"
#include "platform/gmtl/Matrix.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvis::dynamics_utils::collada
{

/// The whitespace-separated numbers of a text; nullopt when one is not a finite number.
std::optional<std::vector<double>> numbers(const std::string& text);

/// Exactly count numbers from an element's text; nullopt when missing or malformed.
std::optional<std::vector<double>> numbers(const XmlElement* element, std::size_t count);

/// The product, in document order, of the element's translate, rotate (axis and degrees) and matrix
/// children; scale children are reported through ignored. Identity (with its state) when there are none;
/// nullopt when one is malformed.
std::optional<gmtl::Matrix44d> transformOf(const XmlElement& element, bool* ignoredScale = nullptr);

/// "#name" -> "name"; other text unchanged.
std::string stripHash(const std::string& reference);

} // namespace quorvis::dynamics_utils::collada
