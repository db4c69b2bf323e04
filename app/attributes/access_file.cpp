/*
 * Copies tables out of an Access file into plain values by way of mdbtools. The public readers
 * open the file through openCatalog, which checks signature, length and catalogue before a table
 * is looked up. ReadAccessTable then describes the columns, binds a text buffer to those that are
 * not text or memo, and fetches row by row; text, memo and date values are instead decoded from
 * the page buffer of the row just fetched. What cannot be read properly ends in a dao::Error, so a
 * caller does not receive a shortened table.
 */
#include "app/attributes/access_file.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "common/vb/dates.h"

namespace dorn::access {
namespace {

// Gives at most n bytes from the start. A file that is shorter, or cannot be opened, gives a
// shorter or empty string, so callers must check the size or compare the whole string.
std::string head(const std::filesystem::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Maps the column type to the nearest DAO type. MDB_NUMERIC becomes Double, and types not listed,
// binary and OLE among them, become Memo fields.
dao::FieldDef fieldOf(const MdbColumn& col) {
    dao::FieldDef f(col.name);
    switch (col.col_type) {
    case MDB_BOOL: f.Type = dao::DataType::Boolean; break;
    case MDB_BYTE: f.Type = dao::DataType::Byte; break;
    case MDB_INT: f.Type = dao::DataType::Integer; break;
    case MDB_LONGINT: f.Type = dao::DataType::Long; break;
    case MDB_MONEY: f.Type = dao::DataType::Currency; break;
    case MDB_FLOAT: f.Type = dao::DataType::Single; break;
    case MDB_DOUBLE: case MDB_NUMERIC: f.Type = dao::DataType::Double; break;
    case MDB_DATETIME: f.Type = dao::DataType::Date; break;
    case MDB_TEXT: f.Type = dao::DataType::Text; f.Size = 255; break;
    default: f.Type = dao::DataType::Memo; break;
    }
    return f;
}

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

// The reader's own date text covers only 1900 to about 2700 and gives "1900-01-00" for
// the rest, so the stored day count is read and written out here.
std::optional<std::string> dateText(double serial) {
    const vb::DateParts p = vb::dateParts(vb::Date{serial});
    // The parts must form a valid date again; otherwise the result is empty and ReadAccessTable
    // turns that into an error naming the table and column.
    if (!vb::makeDate(p)) return std::nullopt;  // outside the years 100 to 9999
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return std::string(buf);
}

// Text and memo values whole: the reader cuts its text at the bind size without a word,
// so for each value that size is made room enough for the stored bytes as UTF-8.
std::string fullText(MdbHandle& mdb, const MdbColumn& col) {
    // Needs the row just fetched: the value's start and length refer to the page now in
    // mdb.pg_buf.
    std::size_t bytes = std::size_t(col.cur_value_len);
    // A memo's cur_value_len covers only what the row itself holds, while its text may lie
    // elsewhere. The full length is in the low 30 bits of the first four bytes; the mask drops the
    // two high bits.
    if (col.col_type == MDB_MEMO && col.cur_value_len >= 4)
        bytes = std::size_t(mdb_get_int32(mdb.pg_buf, col.cur_value_start)) & 0x3fffffffu;
    // Three UTF-8 bytes are allowed for each stored byte, plus 16 spare: 10000 stored bytes ask
    // for 30016. The size never goes below the normal one.
    mdb_set_bind_size(&mdb, std::max<std::size_t>(MDB_BIND_SIZE, 3 * bytes + 16));
    char* text = mdb_col_to_string(&mdb, mdb.pg_buf, col.cur_value_start, col.col_type, col.cur_value_len);
    // The normal size must be back before the next fetch, because the bound buffers in
    // ReadAccessTable are exactly MDB_BIND_SIZE long.
    mdb_set_bind_size(&mdb, MDB_BIND_SIZE);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

Handle openCatalog(const std::filesystem::path& path) {
    // Jet 3 files hold text in the system's code page; Jet 4 and later hold Unicode.
    setenv("MDB_JET3_CHARSET", "CP932", 0);
    if (!IsAccessFile(path))
        throw dao::Error(dao::err::BadFormat, "'" + path.string() + "' は Access データベースではありません。");
    Handle mdb(mdb_open(path.string().c_str(), MDB_NOFLAGS));
    // A file cut short is refused: past its end the reader would only see fewer rows.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The null test comes first because the later ones read mdb->fmt. With 4096-byte pages, a file
    // of 8192 bytes passes and one of 8292 is refused. The catalogue is read last, and the callers
    // rely on it being filled.
    if (!mdb || ec || mdb->fmt->pg_size <= 0 || size % std::uintmax_t(mdb->fmt->pg_size) != 0 ||
        !mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw dao::Error(dao::err::BadFormat, "'" + path.string() + "' を Access データベースとして開けません。");
    return mdb;
}

}  // namespace

bool IsAccessFile(const std::filesystem::path& path) {
    // The signature is the 15 characters from offset 4, so 19 bytes are the least that can match;
    // the four bytes before it are not compared.
    const std::string h = head(path, 20);
    return h.size() >= 19 && (h.compare(4, 15, "Standard Jet DB") == 0 || h.compare(4, 15, "Standard ACE DB") == 0);
}

bool IsSqliteFile(const std::filesystem::path& path) {
    // The length 16 is given because the signature ends in a NUL byte, which a plain C string
    // would drop. A shorter file compares unequal.
    return head(path, 16) == std::string("SQLite format 3\0", 16);
}

std::vector<std::string> ReadAccessTableNames(const std::filesystem::path& path) {
    Handle mdb = openCatalog(path);
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE) names.emplace_back(e->object_name);
    }
    return names;
}

AccessTable ReadAccessTable(const std::filesystem::path& path, std::string_view table, bool withRows) {
    Handle mdb = openCatalog(path);

    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // The first table matching without regard to letter case wins; out.Name later takes the
        // spelling stored in the file.
        if (e->object_type == MDB_TABLE && equalsNoCase(e->object_name, table)) {
            entry = e;
            break;
        }
    }
    if (!entry) throw dao::Error(dao::err::TableNotFound, "テーブル '" + std::string(table) + "' が見つかりません。");
    // Declared after mdb, so it is destroyed first and the table definition is freed while the
    // file handle is still open.
    std::unique_ptr<MdbTableDef, TableCloser> def(mdb_read_table(entry));
    if (!def) throw dao::Error(dao::err::BadFormat, "テーブル '" + std::string(table) + "' を読めません。");
    mdb_read_columns(def.get());
    mdb_read_indices(def.get());
    mdb_rewind_table(def.get());

    AccessTable out;
    out.Name = entry->object_name;
    const unsigned n = def->num_cols;
    // mdbtools keeps the addresses of these buffers and lengths and writes to them on each fetch,
    // so neither vector may be resized or moved once binding has begun.
    std::vector<std::vector<char>> buffers(n, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(n, 0);
    std::vector<int> types(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        out.Fields.push_back(fieldOf(*col));
        types[i] = col->col_type;
        // Text is read whole from the row below, not through a bound buffer.
        if (col->col_type != MDB_TEXT && col->col_type != MDB_MEMO)
            mdb_bind_column(def.get(), int(i + 1), buffers[i].data(), &lengths[i]);
    }
    for (unsigned i = 0; i < def->num_idxs; ++i) {
        auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, i));
        if (idx->index_type != 1) continue;  // the primary index
        for (unsigned k = 0; k < idx->num_keys; ++k) {
            // Key columns are numbered from 1 in the index and from 0 in Fields: key column 3
            // names Fields[2]. Numbers outside the table are passed over.
            const int c = idx->key_col_num[k] - 1;
            if (c >= 0 && unsigned(c) < n) out.PrimaryKey.push_back(out.Fields[std::size_t(c)].Name);
        }
        break;
    }
    // With withRows false no row is fetched, and Rows stays empty.
    while (withRows && mdb_fetch_row(def.get())) {
        std::vector<dao::Value> row;
        row.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (types[i] == MDB_OLE || types[i] == MDB_BINARY) {
                row.emplace_back();  // binary data has no text form here
                continue;
            }
            if (types[i] == MDB_BOOL) {
                // A Yes/No column is never Null; the bound text is "1" or "0".
                row.emplace_back(lengths[i] > 0 && buffers[i][0] == '1');
                continue;
            }
            if (types[i] == MDB_TEXT || types[i] == MDB_MEMO) {
                // A text of length zero gives the same empty Value as a missing one; the two are
                // not told apart.
                if (col->cur_value_len <= 0) row.emplace_back();
                else row.emplace_back(fullText(*mdb, *col));
                continue;
            }
            if (lengths[i] <= 0) {
                row.emplace_back();
                continue;
            }
            if (types[i] == MDB_DATETIME) {
                // A date is stored as an 8-byte double; any other length is treated as unreadable.
                const auto text = col->cur_value_len == 8 ? dateText(mdb_get_double(mdb->pg_buf, col->cur_value_start))
                                                          : std::nullopt;
                if (!text)
                    throw dao::Error(dao::err::BadFormat,
                                     "テーブル '" + out.Name + "' の " + col->name + " に読めない日付があります。");
                row.emplace_back(*text);
                continue;
            }
            // Numbers: the bound text is all there is, and a number never fills the buffer.
            if (std::size_t(lengths[i]) >= buffers[i].size())
                throw dao::Error(dao::err::BadFormat, "テーブル '" + out.Name + "' の " + col->name + " を読めません。");
            row.emplace_back(std::string(buffers[i].data(), std::strlen(buffers[i].data())));
        }
        out.Rows.push_back(std::move(row));
    }
    // The table's own row count exposes rows lost while reading: 90 rows fetched where 100 are
    // recorded is an error. The check is skipped when no rows were asked for.
    if (withRows && out.Rows.size() < def->num_rows)
        throw dao::Error(dao::err::BadFormat, "テーブル '" + out.Name + "' を最後まで読めません。");
    return out;
}

}  // namespace dorn::access
