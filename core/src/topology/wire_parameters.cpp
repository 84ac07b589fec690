#include "topology/wire_parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/vec3.h"

namespace vf::Wire {

VertexHandle vertex_by_distance(TopologyStore& s, WireHandle w, double distance) {
    const double total = length(s, w);
    if (total >= 1e-10) return vertex_by_parameter(s, w, distance / total);
    if (std::optional<VertexHandle> start = start_vertex(s, w)) return *start;
    return s.add_vertex(0.0, 0.0, 0.0);
}

double parameter_at_vertex(const TopologyStore& s, WireHandle w, VertexHandle v, double tolerance) {
    const Point3 p = Vertex::point(s, v);
    const std::vector<std::pair<Point3, Point3>> walk = segments(s, w);
    double total = -0.0;
    for (const auto& [a, b] : walk) total += vec::distance(a, b);
    if (!(total >= 1e-10)) return 0.0;

    double run = 0.0;
    for (const auto& [a, b] : walk) {
        if (vec::distance(p, a) < tolerance) return run / total;
        run = run + vec::distance(a, b);
    }
    if (vec::distance(p, walk.back().second) < tolerance) return 1.0;

    // The nearest point of the wire; a point without a finite distance has none.
    double best = std::numeric_limits<double>::max();
    double found = std::numeric_limits<double>::quiet_NaN();
    run = 0.0;
    for (const auto& [a, b] : walk) {
        const Point3 d = vec::sub(b, a);
        const double dd = vec::dot(d, d);
        const double along = vec::dot(vec::sub(p, a), d);
        const double t = along <= 0.0 ? 0.0 : (along >= dd ? 1.0 : along / dd);
        const double gap = vec::distance(p, vec::add(a, vec::scale(d, t)));
        if (gap < best) {
            best = gap;
            found = (run + t * std::sqrt(dd)) / total;
        }
        run = run + std::sqrt(dd);
    }
    return found;
}

bool rotation_matches(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    const std::size_t n = a.size();
    if (n == 0 || b.size() != n || !(tolerance >= 0.0)) return false;
    auto is_nan = [](double x) { return std::isnan(x); };
    // Every shift compares every angle of both lists, and a NaN passes no test.
    if (std::any_of(a.begin(), a.end(), is_nan) || std::any_of(b.begin(), b.end(), is_nan)) return false;
    auto close = [&](double x, double y) { return std::fabs(x - y) <= tolerance; };

    // Anchor on the angle of a with the fewest near values in b: every passing
    // shift must map it onto one of them. The counts only choose the anchor;
    // the candidates below are found with the exact test.
    std::vector<double> sorted(b);
    std::sort(sorted.begin(), sorted.end());
    std::size_t anchor = 0, fewest = n + 1;
    for (std::size_t i = 0; i < n && fewest > 1; ++i) {
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), a[i] - tolerance);
        const auto hi = std::upper_bound(lo, sorted.end(), a[i] + tolerance);
        const auto count = static_cast<std::size_t>(hi - lo);
        if (count < fewest) {
            fewest = count;
            anchor = i;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (!close(a[anchor], b[j])) continue;
        const std::size_t shift = (j + n - anchor) % n;
        bool all = true;
        for (std::size_t i = 0, k = shift; i < n && all; ++i, k = k + 1 == n ? 0 : k + 1) all = close(a[i], b[k]);
        if (all) return true;
    }
    return false;
}

bool is_similar(const TopologyStore& s, WireHandle a, WireHandle b, double ang_tolerance) {
    return rotation_matches(interior_angles(s, a), interior_angles(s, b), ang_tolerance);
}

}  // namespace vf::Wire
