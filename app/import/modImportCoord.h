#pragma once
// Coordinates of imported data into the project's frame and datum. The data's kind and
// datum are modGlobal::ImportCoordType and ImportDatumIsWorld, the project's ProjCoordType
// and ProjDatum (0 latitude/longitude, 1-19 plane zone, 20 and above UTM zone code + 31;
// datum 0 Tokyo, 1 JGD2000). Plane and UTM input goes northing first; every result is
// X (easting, or the scaled longitude) then Y.
//
// A datum change goes through the TKY2JGD grid either way: Tokyo data into a JGD2000
// project forward, JGD2000 data into a Tokyo project by the inverse shift. Projections
// before the change use the data's datum, those after it the project's. Without a change
// plane data of the project's zone, and UTM data of the project's UTM zone, are copied
// with no transformer call.
//
// Every refusal (a zone outside 1-19, an unknown UTM zone, a needed shift without a grid,
// a point outside the grid) throws ImportRefusal with the text shown to the user.

#include <cstdint>

namespace dorn::modImport {

// Creates modGlobal::CoordTransformerObj when missing and, when the data and the project
// differ in datum, loads "TKY2JGD.par" from the program folder once for the run. A
// needed grid that cannot be loaded refuses the import (a later call tries again).
void InitDatumConverter();

// Whether the data's datum differs from the project's, so that every point is shifted.
bool DatumShiftNeeded();

void ConvertLatLonToProject(double lat, double lon, double& x, double& y);
// Plane coordinates of zone ImportCoordType.
void ConvertFileCoordinates(double northing, double easting, double& x, double& y);
// By ImportCoordType: latitude and longitude, plane or UTM northing and easting.
void ConvertImportCoordinates(double a, double b, double& x, double& y);
// A position inside a second-level grid square, offsets 0-10000 east and north.
void ConvertMeshPosition(std::int32_t code, double east, double north, double& x, double& y);

}  // namespace dorn::modImport
