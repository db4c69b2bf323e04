// The seed corpus of the fuzz targets: a few valid inputs each, in the layout each target
// cuts its input into. Fixture files come from tests/data; file sets, registries and
// settings files are made by the writers the tests use.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/com/registry.h"
#include "common/ini/ini_file.h"
#include "fuzz/fuzz_support.h"
#include "mapcontrol/files/file_set.h"
#include "tests/mapcontrol/files/sample_store.h"
#include "tests/readers/elevation/mesh_files.h"

namespace fs = std::filesystem;
using dorn::fuzzing::sizedPart;

namespace {

// Set by main before any seed is made; fixture reads below the first and seed writes below the
// second.
fs::path g_src, g_out;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        // A missing fixture stops the program with status 1, so a corpus is not left short without
        // notice.
        std::fprintf(stderr, "missing fixture %s\n", p.c_str());
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fixture(const std::string& rel) { return slurp(g_src / "tests/data" / rel); }

// Makes the target's folder when needed. A second seed of the same name replaces the first, so
// names must differ within a target.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

// The older text files as the tests write them: "FH,sheet,,lines,records,..." and the body.
std::string vnr(int sheet, int lines, int records, const std::string& body) {
    // The lines argument counts this head line too: two point rows make 3, and one arc with three
    // points makes 5.
    return "FH," + std::to_string(sheet) + ",x," + std::to_string(lines) + "," + std::to_string(records) +
           ",0,0,1.5,2.5,100.25,200.75\r\n" + body;
}

void readerSeeds() {
    // Both targets get each file, whatever its flavour. In the shared body, the leading 7 cuts the
    // file into pieces of 8 bytes and 40 into pieces of 41.
    for (const char* dm : {"dm_elements.dm", "dm_odd.dm", "simadm_names.dm"}) {
        seed("dm_fuzz", dm, byte(7) + fixture(std::string("readers/dm/") + dm));
        seed("simadm_fuzz", dm, byte(40) + fixture(std::string("readers/dm/") + dm));
    }
    seed("gmap_fuzz", "sample.htf", byte(0) + fixture("readers/gmap/sample.htf"));
    seed("gmap_fuzz", "sample.txt", byte(1) + fixture("readers/gmap/sample.txt"));
    // The NUL is where the target splits the MIF text from its MID rows.
    seed("gmap_fuzz", "sample.mif", byte(2) + fixture("readers/gmap/sample.mif") + '\0' + fixture("readers/gmap/sample.mid"));
    seed("gxml_fuzz", "features.xml", fixture("readers/gxml/features.xml"));
    seed("shift_grid_fuzz", "small_grid.par", fixture("geodesy/small_grid.par"));

    // Values depend only on row and column, so the seeds are the same on each run: w = 2 and j = 3
    // give 74 + 33 - 50 = 57.
    auto value = [](int w, int j) { return (w == 3 && j % 50 == 7) ? -9999 : (w * 37 + j * 11) % 4000 - 50; };
    // 0xC0 picks the first mesh kind, coordinate type 0 and arrays of full size. 0x44 below picks
    // the same kind with type 23 and arrays for a third of the points.
    seed("mesh_fuzz", "mem_few_rows", byte(0xC0) + dorn::test::memText(3, value));
    seed("mesh_fuzz", "mem_coords", byte(0x44) + dorn::test::memText(2, value));

    // The text set: index head, layer table, then the members in the target's order
    // (pnt, sym, cir, str, arc, pgn).
    const std::string index = fixture("textset/sample/sample.txt");
    std::string head;
    std::istringstream lines(index);
    std::string line;
    // The target reads no index holding "/" (it keeps reads inside its folder): the date goes.
    for (int i = 0; i < 10 && std::getline(lines, line); ++i) head += (i == 2 ? std::string("date\r") : line) + "\n";
    // The last line break goes, first "\n" and then "\r", so that the 0xFF follows the text of the
    // head directly.
    if (!head.empty()) head.pop_back();
    if (!head.empty() && head.back() == '\r') head.pop_back();
    std::string set = head + "\xFF" + fixture("textset/sample/layer.txt");
    for (const char* m : {"wells.pnt", "marks.sym", "trees.cir", "names.str"})
        set += "\xFF" + fixture(std::string("textset/sample/") + m);
    for (const char* m : {"Data/roads.arc", "Data/roads.pgn"}) set += "\xFF" + fixture(std::string("textset/sample/") + m);
    seed("textset_fuzz", "sample", set);

    seed("files_vnr_fuzz", "points", byte(0) + vnr(533945, 3, 2, "P1,7,100.5,-20.25\r\nP1,8,-3.25,12.05,4\r\n"));
    seed("files_vnr_fuzz", "lines", byte(1) + vnr(1, 5, 1, "L1,5,12,3\r\n0,0\r\n10,0,1\r\n10,10\r\n"));
    // Arcs 12 and 13 both run from (0,0) to (10,10), so 12 followed by 13 backwards closes a
    // square. Of the polygons below, the first names that pair, the second an arc 99 that is not
    // there, and the third has no arc count.
    const std::string arcs = vnr(7, 9, 2, "LN,0,12,3\r\n0,0\r\n10,0\r\n10,10\r\nLN,0,13,3\r\n0,0\r\n0,10\r\n10,10\r\n");
    const std::string polygons = vnr(7, 8, 3, "PG,1,2,\r\n12\r\n-13\r\nPG,2,1,\r\n99\r\nPG,3\r\n12\r\n");
    seed("files_vnr_fuzz", "polygons", byte(2) + polygons);
    // Folder read: k-1.arc, k-1.pgn, k-2.pnt, r-1.arc, r-1.pgn, r-2.PNT, x.arc, x.pgn, k-3.txt.
    const std::string pts = vnr(5, 2, 1, "PT,1,1,1\r\n");
    seed("files_vnr_folder_fuzz", "k_sheet", byte(1) + arcs + "\xFF" + polygons + "\xFF" + pts);
    // The three leading 0xFF bytes leave the k- files empty, so the arcs land in r-1.arc, the
    // polygons in r-1.pgn and the points in r-2.PNT.
    seed("files_vnr_folder_fuzz", "r_sheet",
         byte(2) + "\xFF\xFF\xFF" + arcs + "\xFF" + polygons + "\xFF" + vnr(5, 2, 1, "RT,1,1,1\r\n"));
    // Four separators after the points leave the three r- files empty, and the next parts become
    // x.arc, x.pgn and k-3.txt.
    seed("files_vnr_folder_fuzz", "any", byte(0) + arcs + "\xFF" + polygons + "\xFF" + pts + "\xFF\xFF\xFF\xFF" +
                                             arcs + "\xFF" + polygons + "\xFF" + "nothing");

    // An odd first byte goes to the line type parser, an even one to the symbol parser.
    seed("files_symbol_line_type_fuzz", "each_kind.dat", byte(1) + fixture("linetypes/each_kind.dat"));
    seed("files_symbol_line_type_fuzz", "variants.dat", byte(1) + fixture("linetypes/variants.dat"));
    seed("files_symbol_line_type_fuzz", "symbols", byte(0) + "5 0 0 1 1\r\n6 0 0 1 1\r\n7 0 0 1 1\r\n");
}

// File sets of the sample store in both versions, binary and text.
void fileSetSeeds(const fs::path& tmp) {
    dorn::mapcontrol::CMapDataStore store;
    dorn::mapcontrol::testing::fillSampleStore(store);
    for (const char* version : {"1.00", "1.10"}) {
        for (bool text : {false, true}) {
            const std::string tag = std::string(text ? "text_" : "binary_") + version;
            const fs::path name = tmp / (text ? "set.Kvt" : "set.Kvb");
            if (!dorn::mapcontrol::files::WriteDataFileSet(store, name.string(), version)) {
                std::fprintf(stderr, "cannot write the sample set %s\n", tag.c_str());
                std::exit(1);
            }
            // A member the writer did not make counts as empty, where slurp alone would end the
            // program.
            auto member = [&](const char* ext) {
                const fs::path p = tmp / (std::string("set") + ext);
                return fs::exists(p) ? slurp(p) : std::string();
            };
            const std::string body = member(text ? ".Kvt" : ".Kvb"), kvl = member(".Kvl"), kvm = member(".Kvm"),
                              kvi = member(".Kvi");
            // The third character tells the versions apart, "1.00" giving 0 and "1.10" giving 1,
            // which is the low bit the targets read back.
            const int v = version[2] == '1' ? 1 : 0;
            // The single-file targets: the bytes after the header, the first byte for the version.
            if (text) {
                // The target writes its own version line, so the first line is cut off here. With
                // no line break, npos + 1 wraps to 0 and the whole body is kept.
                seed("files_text_body_fuzz", tag, byte(v) + body.substr(std::min(body.size(), body.find('\n') + 1)));
            } else {
                // The min matters for a member shorter than the 40-byte header: substr throws when
                // its start lies past the end, and this way it gives an empty string.
                seed("files_binary_body_fuzz", tag, byte(v) + body.substr(std::min<std::size_t>(40, body.size())));
                seed("files_companion_fuzz", "kvl_" + tag, byte(v) + kvl.substr(std::min<std::size_t>(40, kvl.size())));
                seed("files_companion_fuzz", "kvm_" + tag, byte(v) + kvm.substr(std::min<std::size_t>(40, kvm.size())));
                seed("files_companion_fuzz", "kvi_" + tag, byte(v) + kvi.substr(std::min<std::size_t>(40, kvi.size())));
            }
            // The order must match the target's: probe name, body, then .Kvl, .Kvm and .Kvi. An
            // empty member still takes its two length bytes, so the later ones keep their places.
            // sizedPart cuts a member at 65535 bytes.
            const std::string parts = sizedPart(text ? "site.KVT" : "site.Kvb") + sizedPart(body) + sizedPart(kvl) +
                                      sizedPart(kvm) + sizedPart(kvi);
            const int kind = text ? 1 : 0;
            seed("files_file_set_fuzz", "whole_" + tag, byte(kind) + parts);
            if (!text) {
                // Bits 2 and 4 together ask for the window with both layer codes; 4 alone, below,
                // asks for one layer with a window of zeros.
                seed("files_file_set_fuzz", "window_" + tag, byte(kind | 2 | 4) + parts);
                seed("files_file_set_fuzz", "layer_" + tag, byte(kind | 4) + parts);
            }
            // Emptied after each set, or a member the next set does not write would be picked up
            // from this one.
            for (const auto& e : fs::directory_iterator(tmp)) fs::remove(e.path());
        }
    }
}

void settingsSeeds(const fs::path& tmp) {
    seed("ini_fuzz", "template.ini", fixture("ini/template.ini"));
    seed("ini_fuzz", "template_saved.ini", fixture("ini/template_saved.ini"));
    const fs::path p = tmp / "written.ini";
    // The three calls build up one file, with a value outside ASCII and one in quotes among them,
    // before it is read back whole.
    dorn::ini::writePrivateProfileString("Project", "Name", "本町 計画", p);
    dorn::ini::writePrivateProfileString("Project", "Scale", "25000", p);
    dorn::ini::writePrivateProfileString("View", "Zoom", "\"3779\"", p);
    seed("ini_fuzz", "written.ini", slurp(p));

    const std::string doc = fixture("readers/gxml/features.xml");
    // The XPath expression stands on the first line and the document follows the line break.
    seed("xml_xpath_fuzz", "points", "//gml:Point\n" + doc);
    seed("xml_xpath_fuzz", "count", "count(//*)\n" + doc);
    seed("xml_xpath_fuzz", "attributes", "/*/*[1]/@*\n<r a='1'><c b='2'>t<![CDATA[x]]></c><!-- n --></r>");
    seed("xml_sax_file_fuzz", "features", byte(0) + doc);
    seed("xml_sax_file_fuzz", "aborted", byte(3) + doc);
    seed("xml_sax_file_fuzz", "small", byte(0) + "<?xml version='1.0' encoding='UTF-8'?><a xmlns:g='u'><g:b x='1'>t</g:b></a>");

    // A registry as registration writes it: a library inside the registry's folder and one
    // outside it.
    const fs::path reg = tmp / "registry.ini";
    dorn::com::ClassRecord a, b;
    a.clsid = *dorn::com::Guid::parse("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}");
    a.progId = "Dorn.TestObject";
    a.library = tmp / "libdorn_com_testlib.so";
    a.name = "Test object";
    // The second record sets no program id and no name, so the seed holds a full entry and a
    // sparse one.
    b.clsid = *dorn::com::Guid::parse("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0002}");
    b.library = "/opt/other/libother.so";
    dorn::com::registerClasses({a, b}, reg);
    seed("com_registry_fuzz", "registry.ini", slurp(reg));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source tree> <corpus folder>\n", argv[0]);
        return 2;
    }
    g_src = argv[1];
    g_out = argv[2];
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path tmp = fs::temp_directory_path() / ("dorn-seeds-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    readerSeeds();
    // This step empties tmp after each set, so it must not run between the writing and reading of
    // the settings files.
    fileSetSeeds(tmp);
    settingsSeeds(tmp);
    fs::remove_all(tmp);
    return 0;
}
