#pragma once
// Forward declaration of the generator interface for headers that only pass generators along.
namespace tabrix::common {
class RndGen;
}  // namespace tabrix::common
using tabrix::common::RndGen;
