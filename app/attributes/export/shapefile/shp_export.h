#pragma once
// The shapefile writer the layer export drives with four calls: the shape type, the
// fields, the file, then one shape with its values at a time. The set is written under
// temporary names beside its files and replaces the earlier set as one, whole, when Close is
// called or the writer goes; a writer that goes by an exception, or a write that fails,
// leaves the earlier set. Text goes into the DBF as CP932, which the .cpg
// beside it and the DBF's language byte both name. A polygon's rings become its parts as the
// simple loops they are (PolygonLoops), each closed and turned the way the format wants them:
// outer rings clockwise, holes (rings inside an odd number of the others) the other way; a
// polygon whose loops cross is written as the rings of the region they fill even-odd; a
// polygon whose points bound nothing is written as a null shape.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dorn::shputil {

class Export {
public:
    Export();
    ~Export();
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    // 1 point, 3 polyline, 5 polygon, 8 multipoint; anything else makes CreateFile fail.
    void put_Type(std::int16_t type);
    std::int16_t get_Type() const { return type_; }
    // Type code 0: text of that many bytes; 1: whole number of that many digits. Names are
    // cut to the 10 bytes a DBF field name holds (never inside a character) and made
    // unique. Before CreateFile only.
    void AddField(const std::string& name, std::int16_t typeCode, std::int16_t width);
    // The .shp at path (which must end in ".shp"), its .shx, .dbf and .cpg beside it.
    void CreateFile(const std::string& path);
    // One shape of the vertices X[i], Y[i] with one value per field (missing values are
    // empty, extra ones ignored). Text is cut to the field's width at a character boundary.
    // A shape without vertices is written as a null shape.
    void AddData(const std::string& path, const std::vector<double>& X, const std::vector<double>& Y,
                 const std::vector<std::string>& values);
    // One shape of several parts, part k from starts[k] (starts[0] is 0): a polyline's
    // parts, a polygon's figures (each split into its rings), a multipoint's points. A point
    // shape takes the first vertex.
    void AddParts(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<int>& starts,
                  const std::vector<std::string>& values);
    // The last polygon added had loops that cross, and went out as the rings of the region
    // they fill even-odd.
    bool ReadEvenOdd() const { return evenOdd_; }
    // Finishes the files and puts them in place; the destructor does the same, quietly.
    // Errors (a failed write among them) throw std::runtime_error.
    void Close();

    // The DBF field names as written (CP932 bytes), for callers that report them.
    std::vector<std::string> fieldNames() const;

private:
    struct Field {
        std::string name;  // CP932 bytes
        std::int16_t typeCode;
        std::int16_t width;
    };
    struct Files;
    std::int16_t type_ = 0;
    std::vector<Field> fields_;
    std::unique_ptr<Files> files_;
    int records_ = 0;
    int exceptionsAtStart_ = 0;
    bool evenOdd_ = false;
};

}  // namespace dorn::shputil
