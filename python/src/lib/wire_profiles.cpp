// The profile constructors of Wire: rectangles, circles, ellipses, stars,
// squircles, trapezoids, the L, T, C, I and cross sections, and the open line
// and spiral. `direction` (except the line's), `tolerance`, `sides` of the
// line and the flips are accepted and have no effect; `placement` moves only
// the rectangle and the square.
#include "binding/format.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "topology/vertex.h"
#include "shapes/wire_line_spiral.h"
#include "shapes/wire_profiles.h"

namespace vf::py {

// Declared outside the unnamed namespace because the transforms of Topology use it too. It takes
// the store by reference, so it must be called from inside a with_store body. Without an origin it
// returns (0, 0, 0) and adds no vertex.
Point3 origin_point(const TopologyStore& s, const std::optional<VertexHandle>& origin) {
    return origin ? Vertex::point(s, *origin) : Point3{0.0, 0.0, 0.0};
}

// The match is exact and case-sensitive: only "center" centres, and any other text, "Center"
// included, means LowerLeft. The rectangle has the opposite fallback and so does not use this
// function.
Placement placement_of(const std::string& placement) {
    return placement == "center" ? Placement::Center : Placement::LowerLeft;
}

namespace {

using Origin = std::optional<VertexHandle>;
using Direction = std::optional<std::vector<double>>;

// Runs `make(store, origin point)` under the outer store lock.
template <class Make>
WireHandle profile(const Origin& origin, Make make) {
    // Reading the origin and building the wire share one with_store call, so the origin cannot
    // change between the two steps. `make` receives coordinates, not the handle, so the origin
    // vertex itself is not passed to the wire.
    return with_store([&](TopologyStore& s) { return make(s, origin_point(s, origin)); });
}

// Centred on every placement but exactly "lowerleft".
WireHandle rectangle(Origin origin, double width, double length, Direction, std::string placement, double) {
    // Unknown texts fall to the other side than in placement_of: "top" centres a rectangle but
    // puts a square at LowerLeft. Merging the two tests would move existing shapes.
    const Placement at = placement == "lowerleft" ? Placement::LowerLeft : Placement::Center;
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::rectangle(s, o, width, length, at); });
}

// A square is a rectangle with `size` for both sides, so it shares the kernel and differs only in
// how it reads `placement`.
WireHandle square(Origin origin, double size, Direction, std::string placement, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) {
        return Wire::rectangle(s, o, size, size, placement_of(placement));
    });
}

// The unnamed doubles and bool after `sides` are from_angle, to_angle and close: they are
// converted and otherwise unused, so origin, radius and sides alone decide the wire.
WireHandle circle(Origin origin, double radius, Count sides, double, double, bool, Direction, std::string, double) {
    // The kernel takes the count before the radius, the reverse of the Python order.
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::circle(s, o, sides.value, radius); });
}

// Unlike the circle, the ellipse does use its angles and `close`, so it is the one to call for an
// open arc.
WireHandle ellipse(Origin origin, double width, double length, Count sides, double from_angle, double to_angle,
                   bool close, Direction, std::string, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) {
        // `close` moves ahead of the sizes here. A bool and a double convert into each other
        // silently, so a wrong order would still compile.
        return Wire::ellipse(s, o, sides.value, close, width, length, from_angle, to_angle);
    });
}

WireHandle star(Origin origin, double radius_a, double radius_b, Count rays, Direction, std::string, double) {
    // The ray count goes first and the two radii keep their order, as the kernel takes them
    // separately.
    return profile(origin,
                   [&](TopologyStore& s, Point3 o) { return Wire::star(s, o, rays.value, radius_a, radius_b); });
}

WireHandle squircle(Origin origin, double radius, Count sides, double a, double b, Direction, std::string, double) {
    // The kernel takes a single shape value, the mean of `a` and `b`: 2 and 4 give 3, and so do 4
    // and 2 or 3 and 3. Halving after the sum keeps the two interchangeable.
    return profile(origin,
                   [&](TopologyStore& s, Point3 o) { return Wire::squircle(s, o, sides.value, radius, (a + b) * 0.5); });
}

WireHandle trapezoid(Origin origin, double width_a, double width_b, double offset_a, double offset_b, double length,
                     Direction, std::string, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) {
        // Six values of one type follow the store: a swapped pair would compile and give another
        // outline, so keep this order in step with Wire::trapezoid.
        return Wire::trapezoid(s, o, width_a, width_b, offset_a, offset_b, length);
    });
}

// The two unnamed bools are flip_horizontal and flip_vertical. They and the other unnamed
// parameters must stay, since the signature text lists them in this order.
WireHandle l_shape(Origin origin, double width, double length, double a, double b, bool, bool, Direction,
                   std::string, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::l_shape(s, o, width, length, a, b); });
}

WireHandle t_shape(Origin origin, double width, double length, double a, double b, bool, bool, Direction,
                   std::string, double) {
    // Same argument order as l_shape; only the kernel function differs, so the two calls are easy
    // to confuse when editing.
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::t_shape(s, o, width, length, a, b); });
}

// `b` is converted and unused: both arms are `c` thick.
WireHandle c_shape(Origin origin, double width, double length, double a, double, double c, bool, bool, Direction,
                   std::string, double) {
    // `c` fills the last place, where l_shape passes `b`. With a = 0.25, b = 0.5 and c = 0.1 the
    // kernel gets 0.25 and 0.1, and a change of b leaves the wire as it was.
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::c_shape(s, o, width, length, a, c); });
}

WireHandle i_shape(Origin origin, double width, double length, double a, double b, double c, bool, bool, Direction,
                   std::string, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::i_shape(s, o, width, length, a, b, c); });
}

WireHandle cross_shape(Origin origin, double width, double length, double a, double b, bool, bool, Direction,
                       std::string, double) {
    // Takes two sizes, like the L and T sections; there is no `c` in its signature.
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::cross_shape(s, o, width, length, a, b); });
}

// A short direction keeps the rest of +x: [] is (1, 0, 0), [a, b] is (a, b, 0).
WireHandle line(Origin origin, double length, Direction direction, Count, std::string, double) {
    // value_or turns None into an empty list, so both give (1, 0, 0), and [3] becomes (3, 0, 0). A
    // list of [0] yields the zero vector, which is handed to Wire::line unchecked.
    const Point3 d = padded_point(direction.value_or(std::vector<double>{}), Point3{1.0, 0.0, 0.0});
    // The lambda captures `d` by reference; that holds because with_store returns the wire, so the
    // lambda has run before `d` goes out of scope.
    return profile(origin, [&](TopologyStore& s, Point3 o) { return Wire::line(s, o, length, d); });
}

WireHandle spiral(Origin origin, double radius_a, double radius_b, double height, Count turns, Count sides,
                  bool clockwise, Direction, std::string, double) {
    return profile(origin, [&](TopologyStore& s, Point3 o) {
        // Both counts are unwrapped and passed with turns before sides. They are easily swapped
        // unnoticed: the defaults are 10 turns and 36 sides.
        return Wire::spiral(s, o, radius_a, radius_b, height, turns.value, sides.value, clockwise);
    });
}

}  // namespace

// Kept apart from wire_class, which inserts this list among its own methods. The C++ functions
// have no default arguments, so the defaults stand only in these texts, and a text must list its
// parameters in the order of the C++ ones. Long signatures are split into adjacent literals that
// the compiler joins, so the space after a comma has to stand inside the quotes.
std::vector<MethodDef> wire_profile_methods() {
    return {
        static_method<rectangle>(
            "Rectangle(origin=None, width=1.0, length=1.0, direction=None, placement=\"center\", tolerance=0.0001)",
            "Create a rectangular wire"),
        static_method<square>("Square(origin=None, size=1.0, direction=None, placement=\"center\", tolerance=0.0001)",
                              "Create a square wire"),
        static_method<circle>("Circle(origin=None, radius=0.5, sides=16, from_angle=0.0, to_angle=360.0, close=True, "
                              "direction=None, placement=\"center\", tolerance=0.0001)",
                              "Create a circular wire"),
        static_method<ellipse>("Ellipse(origin=None, width=2.0, length=1.0, sides=32, from_angle=0.0, "
                               "to_angle=360.0, close=True, direction=None, placement=\"center\", tolerance=0.0001)",
                               "Create an ellipse wire"),
        static_method<star>("Star(origin=None, radius_a=0.5, radius_b=0.2, rays=8, direction=None, "
                            "placement=\"center\", tolerance=0.0001)",
                            "Create a star wire"),
        static_method<squircle>("Squircle(origin=None, radius=0.5, sides=121, a=2.0, b=2.0, direction=None, "
                                "placement=\"center\", tolerance=0.0001)",
                                "Create a squircle (super-ellipse) wire"),
        static_method<trapezoid>("Trapezoid(origin=None, width_a=1.0, width_b=0.75, offset_a=0.0, offset_b=0.0, "
                                 "length=1.0, direction=None, placement=\"center\", tolerance=0.0001)",
                                 "Create a trapezoid wire"),
        static_method<l_shape>("LShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, flip_horizontal=False, "
                               "flip_vertical=False, direction=None, placement=\"center\", tolerance=0.0001)",
                               "Create an L-shaped wire"),
        static_method<t_shape>("TShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, flip_horizontal=False, "
                               "flip_vertical=False, direction=None, placement=\"center\", tolerance=0.0001)",
                               "Create a T-shaped wire"),
        static_method<c_shape>("CShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, c=0.25, "
                               "flip_horizontal=False, flip_vertical=False, direction=None, placement=\"center\", "
                               "tolerance=0.0001)",
                               "Create a C-shaped wire"),
        static_method<i_shape>("IShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, c=0.25, "
                               "flip_horizontal=False, flip_vertical=False, direction=None, placement=\"center\", "
                               "tolerance=0.0001)",
                               "Create an I-shaped wire"),
        static_method<cross_shape>("CrossShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, "
                                   "flip_horizontal=False, flip_vertical=False, direction=None, "
                                   "placement=\"center\", tolerance=0.0001)",
                                   "Create a cross-shaped wire"),
        static_method<line>("Line(origin=None, length=1.0, direction=None, sides=2, placement=\"center\", "
                            "tolerance=0.0001)",
                            "Create a line wire"),
        static_method<spiral>("Spiral(origin=None, radius_a=0.05, radius_b=0.5, height=1.0, turns=10, sides=36, "
                              "clockwise=False, direction=None, placement=\"center\", tolerance=0.0001)",
                              "Create a spiral wire"),
    };
}

}  // namespace vf::py
