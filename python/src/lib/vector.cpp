// The Vector class: arithmetic, measures and directions of plain lists of
// numbers. Only ByVertices touches the store.
#include <cmath>

#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/vertex.h"
#include "vector/vector_directions.h"

namespace vf::py {
namespace {

namespace vm = VectorMath;

// Mantissa rounding of an unsigned count of decimals. Where 10^m or v * 10^m
// leaves the range of a double, v has no more decimals to lose: it is kept
// rather than turned into NaN or infinity.
double rounded(double v, std::uint32_t mantissa) {
    // The largest finite double is about 1.8e308, so 10^308 still fits and 10^309 does not. The
    // test must also come before the cast on the next line: the count is unsigned, and one above
    // 2147483647 has no std::int32_t of the same value.
    if (mantissa > 308) return v;
    const double r = round_mantissa(v, static_cast<std::int32_t>(mantissa));
    // Only a finite v replaces a non-finite r. With v = 12.5 and mantissa = 308 the product 12.5 *
    // 10^308 overflows, so 12.5 itself is returned. A v that is already NaN or infinite skips this
    // rescue and comes back as whatever the rounding made of it.
    return std::isfinite(v) && !std::isfinite(r) ? v : r;
}

// ---- arithmetic and measures ----

std::vector<double> add(std::vector<double> a, std::vector<double> b) { return vm::add(a, b); }
// Operand order sets the sign: [5, 2] less [1, 4] is [4, -2]. Like add, it takes plain lists
// instead of Xyz, so the lengths are not fixed here and a mismatch is left to VectorMath.
std::vector<double> subtract(std::vector<double> a, std::vector<double> b) { return vm::subtract(a, b); }
// The braces wrap the one Point3 in the PointList return type; the other methods that return a
// PointList do the same.
PointList multiply(Xyz v, double scalar) { return {vec::scale(v.p, scalar)}; }
std::vector<double> sum(std::vector<std::vector<double>> vectors) { return vm::sum(vectors); }
// Neither sum nor average checks its input or rounds its result here; what an empty outer list
// gives is settled in VectorMath.
std::vector<double> average(std::vector<std::vector<double>> vectors) { return vm::average(vectors); }
// Rounding is the last step, on the finished length: [1, 1] measures 1.41421356... and comes out
// as 1.414214 at 6 decimals. Magnitude, below, takes an Xyz and returns its value unrounded.
double length(std::vector<double> v, std::uint32_t mantissa) { return rounded(vm::length(v), mantissa); }
double magnitude(Xyz v) { return vec::length(v.p); }
// The squared length is rounded directly, not rebuilt from a rounded length: [1, 1] gives exactly
// 2.0, while squaring the rounded 1.414214 would give about 2.0000012.
double quadrance(std::vector<double> v, std::uint32_t mantissa) { return rounded(vm::quadrance(v), mantissa); }
// The unnamed bool is `bracket`: it is converted and otherwise unused, but must keep its place to
// match the signature text. For [1, 0] and [1, 1], 45 degrees apart, the sine squared is 0.5.
double spread(std::vector<double> a, std::vector<double> b, std::uint32_t mantissa, bool) {
    return rounded(vm::spread(a, b), mantissa);
}
double angle(Xyz a, Xyz b) { return vm::angle(a.p, b.p); }
// Swapping the operands negates the result: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), the other
// order (0, 0, -1).
PointList cross(Xyz a, Xyz b) { return {vec::cross(a.p, b.p)}; }
double dot(Xyz a, Xyz b) { return vec::dot(a.p, b.p); }
// No length test comes first, so a vector of zero length is dealt with inside normalize_or_zero.
PointList normalize(Xyz v) { return {vec::normalize_or_zero(v.p)}; }
PointList reverse(Xyz v) { return {vm::reverse(v.p)}; }
// Within this body the parameter `magnitude` hides the function of the same name above, so the
// name means the requested length here.
PointList set_magnitude(Xyz v, double magnitude) { return {vm::set_magnitude(v.p, magnitude)}; }
PointList bisect(Xyz a, Xyz b) { return {vm::bisect(a.p, b.p)}; }
// Parallel is meant in the strict sense of one shared direction: (1, 0, 0) and (2, 0, 0) qualify,
// while (1, 0, 0) and (-2, 0, 0) are a case for is_anti_parallel.
bool is_parallel(Xyz a, Xyz b, double tolerance) { return vm::is_parallel(a.p, b.p, tolerance); }
bool is_anti_parallel(Xyz a, Xyz b, double tolerance) { return vm::is_anti_parallel(a.p, b.p, tolerance); }
// The inputs are lists, not Xyz, because the comparison goes component by component and is not
// tied to three of them.
bool is_same(std::vector<double> a, std::vector<double> b, double tolerance) { return vm::is_same(a, b, tolerance); }
bool is_collinear(Xyz a, Xyz b, double tolerance) { return vm::is_collinear(a.p, b.p, tolerance); }
PointList by_coordinates(double x, double y, double z) { return {{x, y, z}}; }

// Both positions are read inside one with_store call, so they belong to the same state of the
// store. Two separate calls would leave a gap in which the store could change.
PointList by_vertices(VertexHandle start, VertexHandle end) {
    // The end comes first in the subtraction, so the vector points from start to end: start (1, 2,
    // 3) and end (4, 6, 3) give (3, 4, 0).
    return {with_store([&](TopologyStore& s) { return vec::sub(Vertex::point(s, end), Vertex::point(s, start)); })};
}

std::vector<double> coordinates(Xyz v, std::string output_type) { return vm::coordinates(v.p, output_type); }

// ---- directions ----

// `Alias` tells apart the two methods of one vector (XAxis and East), each of
// which needs a body of its own.
template <Point3 P, int Alias = 0>
PointList fixed() {
    // P is a template argument of class type, so every direction is a compile-time constant and
    // Point3 has to remain a structural type. A private data member in Point3, for example, would
    // stop these instantiations from compiling.
    return {P};
}

// The result holds pointers, not copies of the text, so the characters of the names must outlive
// this call.
std::vector<const char*> compass_directions() {
    const auto& names = vm::compass_names();
    // Two iterators in braces pick the range constructor, as an iterator does not convert to const
    // char*. The list therefore gets one entry per name instead of two entries.
    return {names.begin(), names.end()};
}

// The optional is passed on as it is: an empty one means that VectorMath found no name for the
// vector within the tolerance.
std::optional<std::string> compass_direction(std::vector<double> v, double tolerance) {
    return vm::compass_direction(v, tolerance);
}

// The angle runs clockwise from North, which is +y, so East (1, 0, 0) lies at 90 degrees. Rounding
// is applied to the finished angle.
double compass_angle(Xyz v, std::uint32_t mantissa) { return rounded(vm::compass_angle(v.p), mantissa); }

// The fixed array keeps azimuth ahead of altitude. Its keys are string literals, so the pointers
// stay valid after the return.
std::array<std::pair<const char*, double>, 2> azimuth_altitude(Xyz v, std::uint32_t mantissa) {
    const auto [azimuth, altitude] = vm::azimuth_altitude(v.p);
    // The outer braces are for std::array, the next for the plain array inside it, the innermost
    // for the pairs. With one level fewer, the first pair would be taken as the initializer of the
    // whole inner array. Each angle is rounded on its own.
    return {{{"azimuth", rounded(azimuth, mantissa)}, {"altitude", rounded(altitude, mantissa)}}};
}

// Only two angles come in, so this cannot restore the length of a vector that went through
// azimuth_altitude, and any rounding done there carries over.
PointList by_azimuth_altitude(double azimuth, double altitude) { return {vm::by_azimuth_altitude(azimuth, altitude)}; }

// The order of the arguments is the direction of the turn: a is brought onto b. For a = (1, 0, 0)
// and b = (0, 1, 0) the first column of the matrix is (0, 1, 0), the image of the x axis when
// column vectors are multiplied.
Matrix4 transformation_matrix(Xyz a, Xyz b) { return vm::alignment_matrix(a.p, b.p); }

}  // namespace

// The methods are all static and an instance carries no data, hence the size of a bare PyObject.
// The C++ functions declare no default arguments: values such as mantissa=6 stand only in the
// signature texts, whose parameters follow the order of the C++ ones.
const ClassSpec& vector_class() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Designated initializers must follow the order in which ClassSpec declares its
    // members.
    static const ClassSpec spec{
        .name = "Vector",
        .doc = nullptr,
        .basicsize = sizeof(PyObject),
        .methods =
            {
                static_method<add>("Add(vectorA, vectorB)", "Component-wise sum of two vectors."),
                static_method<subtract>("Subtract(vectorA, vectorB)", "Component-wise difference (vectorA - vectorB)."),
                static_method<multiply>("Multiply(vec, scalar)", "Multiply a vector by a scalar"),
                static_method<sum>("Sum(vectors)", "Component-wise sum of a list of vectors."),
                static_method<average>("Average(vectors)", "Component-wise average of a list of vectors."),
                static_method<length>("Length(vector, mantissa=6)",
                                      "The magnitude (length) of a vector, rounded to `mantissa` decimals."),
                static_method<magnitude>("Magnitude(vec)", "Get the magnitude of a vector"),
                static_method<quadrance>("Quadrance(vector, mantissa=6)",
                                         "The quadrance (squared length) of a vector, rounded to `mantissa` decimals."),
                static_method<spread>("Spread(vectorA, vectorB, mantissa=6, bracket=False)",
                                      "The spread (sin^2 of the angle) between two vectors, rounded to `mantissa`."),
                static_method<angle>("Angle(vec_a, vec_b)", "Calculate angle between two vectors in degrees"),
                static_method<cross>("Cross(vec_a, vec_b)", "Cross product of two vectors"),
                static_method<dot>("Dot(vec_a, vec_b)", "Dot product of two vectors"),
                static_method<normalize>("Normalize(vec)", "Normalize a vector"),
                static_method<reverse>("Reverse(vec)", "Reverse a vector"),
                static_method<set_magnitude>("SetMagnitude(vec, magnitude)", "Set the magnitude of a vector"),
                static_method<bisect>("Bisect(vectorA, vectorB)", "The normalized bisector of two vectors."),
                static_method<is_parallel>("IsParallel(vectorA, vectorB, tolerance=0.0001)",
                                           "True if the two vectors point in the same direction (within tolerance)."),
                static_method<is_anti_parallel>(
                    "IsAntiParallel(vectorA, vectorB, tolerance=0.0001)",
                    "True if the two vectors point in opposite directions (within tolerance)."),
                static_method<is_same>("IsSame(vectorA, vectorB, tolerance=0.0001)",
                                       "True if the two vectors are component-wise equal within tolerance."),
                static_method<is_collinear>("IsCollinear(vec_a, vec_b, tolerance=0.0001)",
                                            "Check if two vectors are collinear"),
                static_method<by_coordinates>("ByCoordinates(x=0.0, y=0.0, z=0.0)", "Create a vector from coordinates"),
                static_method<by_vertices>("ByVertices(start, end)", "Create a vector from two vertices (end - start)"),
                static_method<coordinates>("Coordinates(vec, output_type=\"xyz\")",
                                           "Get coordinates in various formats"),
                static_method<fixed<vm::kEast, 1>>("XAxis()", "The unit X axis [1, 0, 0]."),
                static_method<fixed<vm::kEast>>("East()", "Get the East vector"),
                static_method<fixed<vm::kNorth, 1>>("YAxis()", "The unit Y axis [0, 1, 0]."),
                static_method<fixed<vm::kNorth>>("North()", "Get the North vector"),
                static_method<fixed<vm::kUp, 1>>("ZAxis()", "The unit Z axis [0, 0, 1]."),
                static_method<fixed<vm::kUp>>("Up()", "Get the Up vector"),
                static_method<fixed<vm::kDown>>("Down()", "Get the Down vector"),
                static_method<fixed<vm::kSouth>>("South()", "Get the South vector"),
                static_method<fixed<vm::kWest>>("West()", "Get the West vector"),
                static_method<fixed<vm::kNorthEast>>("NorthEast()", "The northeast direction [1, 1, 0]."),
                static_method<fixed<vm::kNorthWest>>("NorthWest()", "The northwest direction [-1, 1, 0]."),
                static_method<fixed<vm::kSouthEast>>("SouthEast()", "The southeast direction [1, -1, 0]."),
                static_method<fixed<vm::kSouthWest>>("SouthWest()", "The southwest direction [-1, -1, 0]."),
                static_method<compass_directions>("CompassDirections()", "The list of all compass direction names."),
                static_method<compass_direction>(
                    "CompassDirection(vector, tolerance=0.0001)",
                    "The compass direction name of a vector (e.g. \"Northeast\", \"Up_East\")."),
                static_method<compass_angle>("CompassAngle(vec, mantissa=6)",
                                             "Get the compass angle (from North, clockwise)"),
                static_method<azimuth_altitude>("AzimuthAltitude(vec, mantissa=6)",
                                                "Get azimuth and altitude of a vector"),
                static_method<by_azimuth_altitude>("ByAzimuthAltitude(azimuth, altitude)",
                                                   "Create a vector from azimuth and altitude"),
                static_method<transformation_matrix>(
                    "TransformationMatrix(vectorA, vectorB)",
                    "The 4x4 transformation matrix that aligns vectorA with vectorB\n"
                    "(Rodrigues' rotation; the convention of the reference package vornalithpy and of 3D "
                    "modelling applications: row-major, applied to column vectors)."),
            },
    };
    return spec;
}

}  // namespace vf::py
