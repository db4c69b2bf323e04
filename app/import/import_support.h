#pragma once
// What every import procedure shares: the refusal it reports, its error trap, the files of
// a folder, the event pump with the abort test, the "[n]" naming rule and the colours
// drawn for new layers.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/startup/drawing_off.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}
namespace dorn {
struct LayerEntry;
}

namespace dorn::modImport {

// An import that cannot go on for a reason the user can act on (a missing grid, a zone
// the data cannot have). Shown as it is, without an error number.
class ImportRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The trap of an import procedure: a refusal in an exclamation box with the program's
// title, any other error in the error box with its number.
void ReportImportError(const std::exception& error);
// An import whose new layers hold no figure in the group is refused with
// "<path>には取り込める図形がありません。": nothing of it is to become a layer.
void RefuseEmptyImport(mapcontrol::IKelvra4& map, const std::vector<LayerEntry>& layers, std::int32_t group,
                       const std::string& path);
// The message of an import that left data out: the path, then each kind with how many
// ("DIMENSION 3 件"); "" when nothing was left out.
std::string SkippedKindsMessage(const std::string& path, const std::vector<std::pair<std::string, std::int64_t>>& skipped);
// An error whose box has been shown already.
struct AlreadyReported {};
// Runs an import procedure's body under that trap; any error also puts the map's drawing
// back as the body found it and makes the result False.
template <class Body>
bool TrappedImport(mapcontrol::IKelvra4& map, Body&& body) {
    DrawingKept kept(map);
    try {
        return body();
    } catch (const AlreadyReported&) {
    } catch (const std::exception& e) {
        ReportImportError(e);
    }
    return false;
}

// The system database for the length of one import; closed when the scope ends.
struct SystemDbScope {
    std::shared_ptr<dao::Database> db;
    bool open();
    ~SystemDbScope();
};

// Whether a path names a folder to import file by file: it ends with "\" or "/".
bool IsFolderPath(std::string_view path);
// The regular files of a folder whose names match the pattern ("*" any run, "?" one
// character, letters in any case), as full paths, sorted by name without regard to case
// so that data ids and layer numbers come out the same on every run.
std::vector<std::filesystem::path> ListFolderFiles(const std::filesystem::path& folder, std::string_view pattern);

// A layer number as the codes of new layers write it: at least four digits ("0012").
std::string FourDigits(std::int32_t n);

// A polygon's points as a reader served them, once in the project's frame, written again
// by the ring rule's writer, so that the map reads back the rings meant. AsRead: the rings
// the rule reads in the list (rings::RewriteRings), where a reader writes its rings in turn
// (each reads back as itself) or a format chains them; a list that closes nowhere stays as
// it is, as the map reads it. AsOneRing: the list is the one ring of a format whose polygon
// is one ring (readers/common/polygon_points.h), cut into loops wherever it passes a vertex
// again.
void WritePolygonAsRead(std::vector<double>& x, std::vector<double>& y);
void WritePolygonAsOneRing(std::vector<double>& x, std::vector<double>& y);

// The last element of a path split at "\" or "/".
std::string LastPathElement(std::string_view path);

// A layer colour 0x00BBGGRR from three draws of the program's random source, red first:
// vivid for points and lines (each channel 0-255), light for areas (127-255).
std::int32_t RandomLineColour(const std::function<double()>& rnd);
std::int32_t RandomAreaColour(const std::function<double()>& rnd);
// The program's random source (vb::Rnd; seed it with vb::Randomize to repeat colours).
double DefaultRandom();

// Lets window messages run while an import works: at most every interval of elapsed time,
// however many points go by, and after every feature the abort test.
class ImportPump {
public:
    explicit ImportPump(std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    // Between points: pumps when the interval has passed.
    void Tick() {
        if (++ticks_ >= kTicksPerClockRead) {
            ticks_ = 0;
            if (Clock::now() - last_ >= interval_) Pump();
        }
    }
    // While waiting on something else: pumps when due.
    void Idle() {
        if (Clock::now() - last_ >= interval_) Pump();
    }
    // After a feature or text: pumps when due, then true when the user asked to stop.
    bool FeatureDone();
    // The longest time between two pumps so far.
    std::chrono::nanoseconds LongestGap() const { return longest_; }
    std::int64_t Pumps() const { return pumps_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kTicksPerClockRead = 256;
    void Pump();
    std::chrono::nanoseconds interval_;
    Clock::time_point last_;
    std::chrono::nanoseconds longest_{0};
    std::int64_t pumps_ = 0;
    std::int64_t features_ = 0;
    int ticks_ = 0;
};

// Called after every feature of every import with the number of features done so far in
// that call, before the abort test (the wait window's button in tests; empty otherwise).
inline std::function<void(std::int64_t)> FeatureObserver;

}  // namespace dorn::modImport
