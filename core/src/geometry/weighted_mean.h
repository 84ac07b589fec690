// A mean of points weighted by values given with them, summed relative to a
// reference point near them: far from the origin, products of absolute
// coordinates and weights would lose the digits that tell the points apart.
// With the reference at the origin this is the plain weighted sum to the bit.
#pragma once

#include "utilities/vec3.h"

namespace vf {

class WeightedMean {
public:
    // A reference that is not finite is replaced by the origin.
    explicit WeightedMean(Point3 reference) : reference_(vec::finite(reference) ? reference : Point3{}) {}
    void add(Point3 p, double weight) {
        sum_ = vec::add(sum_, vec::scale(vec::sub(p, reference_), weight));
        total_ += weight;
    }
    // The origin unless the weights add up to more than 1e-10 (a NaN total
    // included).
    Point3 result() const {
        if (!(total_ > 1e-10)) return {};
        return vec::add(reference_, Point3{sum_.x / total_, sum_.y / total_, sum_.z / total_});
    }

private:
    Point3 reference_;
    Point3 sum_{};
    double total_ = 0.0;
};

}  // namespace vf
