// The profile constructors of Face: a face on each Wire profile (the ring has
// a second circle as its hole). `direction` and `tolerance` are accepted and
// have no effect; `placement` moves only the rectangle and the square.
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "shapes/wire_profiles.h"

namespace vf::py {
namespace {

using Origin = std::optional<VertexHandle>;
using Direction = std::optional<std::vector<double>>;

// A face on the wire `make(store, origin point)`, under one hold of the outer store lock.
template <class Make>
FaceHandle profile_face(const Origin& origin, Make make) {
    // The origin lookup, the wire and the face are all made in one with_store call, on the same
    // store `s`. `make` gets the point already resolved, so the callers below never touch the
    // optional vertex. The empty second argument gives the face no hole; ring passes a wire there.
    return with_store([&](TopologyStore& s) { return s.add_face(make(s, origin_point(s, origin)), {}); });
}

// The parameters stand in the same order as the names in the signature text in
// face_profile_methods. The unnamed ones hold the places of direction, placement and tolerance, so
// dropping one would put the two out of step.
FaceHandle circle(Origin origin, double radius, Count sides, Direction, std::string, double) {
    return profile_face(origin, [&](TopologyStore& s, Point3 o) { return Wire::circle(s, o, sides.value, radius); });
}

// This one opens the store itself because profile_face takes a single wire and always adds the
// face without a hole.
FaceHandle ring(Origin origin, double inner_radius, double outer_radius, Count sides, Direction, std::string,
                double) {
    return with_store([&](TopologyStore& s) {
        // The centre is resolved once and used for both circles, which also share the side count,
        // so the hole is concentric with the outline.
        const Point3 o = origin_point(s, origin);
        const WireHandle outer = Wire::circle(s, o, sides.value, outer_radius);
        const WireHandle inner = Wire::circle(s, o, sides.value, inner_radius);
        // The first wire is the boundary and the list holds the holes. The radii arrive inner
        // first but the outer wire leads here, so take care when reordering.
        return s.add_face(outer, {inner});
    });
}

FaceHandle ellipse(Origin origin, double width, double length, Count sides, Direction, std::string, double) {
    return profile_face(origin, [&](TopologyStore& s, Point3 o) {
        // The range is fixed at 0 to 360, a full turn, so no partial ellipse can be asked for
        // through this constructor.
        return Wire::ellipse(s, o, sides.value, true, width, length, 0.0, 360.0);
    });
}

// The count here is of rays, not of sides. It is handed on as it is, and Wire::star works out the
// outline from it.
FaceHandle star(Origin origin, double radius_a, double radius_b, Count rays, Direction, std::string, double) {
    return profile_face(origin,
                        [&](TopologyStore& s, Point3 o) { return Wire::star(s, o, rays.value, radius_a, radius_b); });
}

FaceHandle squircle(Origin origin, double radius, Count sides, double a, double b, Direction, std::string, double) {
    // Only the mean of `a` and `b` reaches the wire: a=2 and b=4 give 3.0, the same as a=4 and
    // b=2, and the defaults 2.0 and 2.0 give 2.0.
    return profile_face(
        origin, [&](TopologyStore& s, Point3 o) { return Wire::squircle(s, o, sides.value, radius, (a + b) * 0.5); });
}

// Without an origin vertex the rectangle stands on (x, y, z).
FaceHandle rectangle(double x, double y, double z, double width, double length, Origin origin, Direction,
                     std::string placement, double) {
    // profile_face does not fit here, since it knows nothing of the x, y, z fallback.
    return with_store([&](TopologyStore& s) {
        // A given vertex wins outright: with an origin at (1, 0, 0) and x=5, the point is (1, 0,
        // 0), and the coordinates are not added to it.
        const Point3 p = origin ? origin_point(s, origin) : Point3{x, y, z};
        // The placement text is turned into the kernel's value inside the store call, after the
        // point has been resolved.
        return s.add_face(Wire::rectangle(s, p, width, length, placement_of(placement)), {});
    });
}

FaceHandle square(Origin origin, double size, Direction, std::string placement, double) {
    return profile_face(origin, [&](TopologyStore& s, Point3 o) {
        // A square is a rectangle with `size` as both width and length, so it follows the same
        // placement rules as rectangle.
        return Wire::rectangle(s, o, size, size, placement_of(placement));
    });
}

FaceHandle trapezoid(Origin origin, double width_a, double width_b, double offset_a, double offset_b, double length,
                     Direction, std::string, double) {
    return profile_face(origin, [&](TopologyStore& s, Point3 o) {
        // All five measures are doubles in a row, so the compiler would not notice two of them
        // swapped; both widths come first, then both offsets, then the length.
        return Wire::trapezoid(s, o, width_a, width_b, offset_a, offset_b, length);
    });
}

FaceHandle l_shape(Origin origin, double width, double length, double a, double b, Direction, std::string, double) {
    // `a` and `b` go through unchanged and in order, as they do for the T and cross shapes.
    return profile_face(origin, [&](TopologyStore& s, Point3 o) { return Wire::l_shape(s, o, width, length, a, b); });
}

FaceHandle t_shape(Origin origin, double width, double length, double a, double b, Direction, std::string, double) {
    return profile_face(origin, [&](TopologyStore& s, Point3 o) { return Wire::t_shape(s, o, width, length, a, b); });
}

// `b` is converted and unused: both flanges are `c` thick.
FaceHandle c_shape(Origin origin, double width, double length, double a, double, double c, Direction, std::string,
                   double) {
    // `c` takes the place after `a`: a=0.25, b=0.1 and c=0.3 reach the wire as 0.25 and 0.3.
    return profile_face(origin, [&](TopologyStore& s, Point3 o) { return Wire::c_shape(s, o, width, length, a, c); });
}

FaceHandle i_shape(Origin origin, double width, double length, double a, double b, double c, Direction, std::string,
                   double) {
    // Unlike in c_shape, all three of `a`, `b` and `c` reach the wire.
    return profile_face(origin,
                        [&](TopologyStore& s, Point3 o) { return Wire::i_shape(s, o, width, length, a, b, c); });
}

FaceHandle cross_shape(Origin origin, double width, double length, double a, double b, Direction, std::string,
                       double) {
    return profile_face(origin,
                        [&](TopologyStore& s, Point3 o) { return Wire::cross_shape(s, o, width, length, a, b); });
}

}  // namespace

// The functions above carry no default arguments, so the defaults stand only in these signature
// texts. They differ between profiles: sides is 16 for the circle, 32 for the ring and the
// ellipse, and 121 for the squircle. Rectangle is the one profile whose first positional arguments
// are coordinates; the others start with the origin. A new list is built on each call.
std::vector<MethodDef> face_profile_methods() {
    return {
        static_method<circle>(
            "Circle(origin=None, radius=0.5, sides=16, direction=None, placement=\"center\", tolerance=0.0001)",
            "Create a circular face"),
        static_method<ring>("Ring(origin=None, inner_radius=0.25, outer_radius=0.5, sides=32, direction=None, "
                            "placement=\"center\", tolerance=0.0001)",
                            "Create a ring face (circle with a hole)"),
        static_method<ellipse>("Ellipse(origin=None, width=2.0, length=1.0, sides=32, direction=None, "
                               "placement=\"center\", tolerance=0.0001)",
                               "Create an ellipse face"),
        static_method<star>("Star(origin=None, radius_a=0.5, radius_b=0.2, rays=8, direction=None, "
                            "placement=\"center\", tolerance=0.0001)",
                            "Create a star face"),
        static_method<squircle>("Squircle(origin=None, radius=0.5, sides=121, a=2.0, b=2.0, direction=None, "
                                "placement=\"center\", tolerance=0.0001)",
                                "Create a squircle face"),
        static_method<rectangle>("Rectangle(x=0.0, y=0.0, z=0.0, width=1.0, length=1.0, origin=None, "
                                 "direction=None, placement=\"center\", tolerance=0.0001)",
                                 "Create a rectangular face\n"
                                 "Can be called as Face.Rectangle(x, y, z, width, length) or "
                                 "Face.Rectangle(origin=vertex, width=w, length=l)"),
        static_method<square>("Square(origin=None, size=1.0, direction=None, placement=\"center\", tolerance=0.0001)",
                              "Create a square face"),
        static_method<trapezoid>("Trapezoid(origin=None, width_a=1.0, width_b=0.75, offset_a=0.0, offset_b=0.0, "
                                 "length=1.0, direction=None, placement=\"center\", tolerance=0.0001)",
                                 "Create a trapezoid face"),
        static_method<l_shape>("LShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, direction=None, "
                               "placement=\"center\", tolerance=0.0001)",
                               "Create an L-shaped face"),
        static_method<t_shape>("TShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, direction=None, "
                               "placement=\"center\", tolerance=0.0001)",
                               "Create a T-shaped face"),
        static_method<c_shape>("CShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, c=0.25, direction=None, "
                               "placement=\"center\", tolerance=0.0001)",
                               "Create a C-shaped face"),
        static_method<i_shape>("IShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, c=0.25, direction=None, "
                               "placement=\"center\", tolerance=0.0001)",
                               "Create an I-shaped face"),
        static_method<cross_shape>("CrossShape(origin=None, width=1.0, length=1.0, a=0.25, b=0.25, direction=None, "
                                   "placement=\"center\", tolerance=0.0001)",
                                   "Create a cross-shaped face"),
    };
}

}  // namespace vf::py
