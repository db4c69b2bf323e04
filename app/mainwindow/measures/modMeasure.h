#pragma once
// Lengths, areas and representative points of one feature of the map control, in metres
// for every project: latitude/longitude features are first put into the plane rectangular
// zone whose origin lies nearest their first point. Plus the packed degrees-minutes-seconds
// text shown wherever the program shows a latitude or longitude.
//
// Point lists are X (east) and Y (north) in the project's stored coordinates; in a
// latitude/longitude project X = (longitude - 100) * 80000 and Y = latitude * 120000.
// Lists are as long as the feature's point count: no element ends them, so a vertex at a
// zone origin (0, 0) is an ordinary vertex.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modMeasure {

// Stored latitude/longitude coordinates.
inline constexpr double kLonScale = 80000.0;
inline constexpr double kLatScale = 120000.0;
inline double StoredToLongitude(double x) { return x / kLonScale + 100.0; }
inline double StoredToLatitude(double y) { return y / kLatScale; }

// A feature is every figure of its data id (the parts of a multi-part line are figures of
// one id); a figure is one of them by its place in its group.
//
// Length in metres, summed over the feature's figures: a polygon's the perimeters of its
// rings (MultiRingLength), another kind's its line; 0 when the control does not hold the
// feature or it has fewer than two points. Raises vb::Error when a latitude/longitude
// conversion is refused.
double GetFeatureLength(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                        std::int32_t datId);
// Area in square metres of the rings of the feature's figures (rings::PolygonArea), never
// negative; 0 when the control does not hold it or it has no closed ring. Raises as
// GetFeatureLength.
double GetFeatureArea(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId);
// The same measures of the one figure at its place.
double GetFigureLength(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                       std::int32_t place);
double GetFigureArea(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t place);
// The representative point in stored coordinates: the first point of a point or circle,
// the middle vertex of a line (of all its figures' vertices in turn), the mean of a
// polygon's vertices without each figure's closing copy, (0, 0) for other kinds. The kind
// comes from the layer table. false, x and y untouched, on any failure (feature not held,
// layer not in the table, a one-point polygon).
bool GetFeatureCenter(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId, double& x, double& y);

// Sum of the straight segments from the first point to the last (no closing segment).
double PolylineLength(std::span<const double> x, std::span<const double> y);
// The sum of the perimeters of a polygon's rings (PolygonLoops), without the moves from one
// ring to the next; a list that closes nowhere is measured as the line it is.
double MultiRingLength(std::span<const double> x, std::span<const double> y);

// Zone 1..19 whose origin is nearest the point on the project's datum; the lower number on
// a tie.
std::int16_t NearestPlaneZone(double lat, double lon);
// Replaces stored latitude/longitude points by plane coordinates (X easting, Y northing) in
// the zone nearest the first point, on the project's datum. Raises vb::Error when refused.
void ConvertToNearestPlaneZone(std::span<double> x, std::span<double> y);

// Degrees, two-digit minutes and seconds with two integer digits and four decimals, run
// together: 35.5 -> "353000.0000". Seconds that round to 60 are carried into the minutes and
// minutes of 60 into the degrees. A negative angle is "-" and the text of its magnitude.
std::string FormatDms(double angle);

}  // namespace dorn::modMeasure

namespace dorn::modMeasure {

// What the measurement window shows for one finished drawing.
struct MeasureDisplay {
    std::string label;  // "距  離 ：" or "面  積 ："; empty for another mode
    std::string value;  // eight decimals
    std::string unit;   // "m", "km", "㎡" or "k㎡"
    std::int32_t points = 0;
    std::vector<std::pair<std::string, std::string>> rows;  // columns 1 and 2 of the grid
};

// Measures a drawing of run mode 2 (distance: every point listed, the segments summed) or
// 3 (area: a closed ring, its closing copy of the first point not listed). The arrays hold
// exactly the drawing's points; a latitude/longitude project's points are listed as packed
// degrees-minutes-seconds (latitude first) and then converted in place. Raises vb::Error
// when a conversion is refused.
MeasureDisplay MeasureDrawing(int mode, std::vector<double>& x, std::vector<double>& y);

}  // namespace dorn::modMeasure
