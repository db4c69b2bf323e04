/*
 * Binds procedure names to small adapters that unpack one ImportRequest into the arguments each
 * importer takes and hand back its result; the bindings are made when RegisterFormatProcedures
 * runs.
 */
#include "app/import/formats/format_imports.h"
#include "app/import/import_support.h"
#include "app/import/modImport.h"

namespace dorn::modImport {

void RegisterFormatProcedures() {
    RegisterImportProcedure("ImportGXmlOrSimaDm", [](ImportRequest& r) {
        // The database is passed on by reference, so a null pointer has to be refused before it is
        // dereferenced.
        if (!r.db) throw ImportRefusal("プロジェクトが開かれていません。");
        return ImportGXmlOrSimaDm(r.map, r.path, r.format, r.attributes, *r.db, r.group, r.number, r.layers);
    });
    RegisterImportProcedure("ImportDmOrHtf",
                            [](ImportRequest& r) { return ImportDmOrHtf(r.map, r.path, r.format, r.group); });
    RegisterImportProcedure("ImportMeshFiles", [](ImportRequest& r) {
        return ImportMeshFiles(r.map, r.path, r.format, r.group, r.code);
    });
    RegisterImportProcedure("ImportMeshCsv",
                            [](ImportRequest& r) { return ImportMeshCsv(r.map, r.path, r.format, r.group, r.code, *r.feedback); });
    RegisterImportProcedure("ImportSdf", [](ImportRequest& r) { return ImportSdf(r.map, r.path, r.group, r.layers); });
}

}  // namespace dorn::modImport
