/*
 * Feeds a file or a memory buffer to libxml2's push parser piece by piece and turns its C
 * callbacks into calls on a SaxHandler. parseFile and parseMemory each build one SaxRun, whose
 * address travels through libxml2 as the user context so that the static callbacks find their way
 * back to it. A fatal error or an abort sets a flag which the callbacks and the feeding loops both
 * test. The verdict comes once the parser is freed, in a fixed order: abort, fatal error or bad
 * form, undecodable bytes.
 */
#include "common/xml/sax_parser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/xml/encodings.h"
#include "common/xml/xml_errors.h"

namespace dorn::xml {

namespace {

// libxml2 passes null for an absent prefix or namespace; it becomes an empty view here.
std::string_view sv(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Without entity substitution the parser hands attribute values over with every "&" the
// document means (written &amp;, &#38; or &#x26;) as the text "&#38;", for a tree builder
// to decode again; a handler must get the characters themselves.
void assignAttributeValue(std::string& out, const char* begin, const char* end) {
    // The value ends at the end pointer, not at a NUL, so its length must come from the two
    // pointers.
    const std::string_view v(begin, static_cast<std::size_t>(end - begin));
    out.clear();
    std::size_t from = 0;
    // The search resumes behind each match, so the "&" just written is not decoded twice:
    // "&#38;#38;" matches at 0, from becomes 5, the rest "#38;" is copied, and the handler gets
    // "&#38;".
    for (std::size_t at; (at = v.find("&#38;", from)) != std::string_view::npos; from = at + 5) {
        out.append(v.substr(from, at - from));
        out += '&';
    }
    out.append(v.substr(from));
}

// The parser reports a failed decoding through the generic channel, which prints.
void silent(void*, const char*, ...) {}

}  // namespace

// State of a single parse. fatal_ and firstFatal_ are not reset by run, so each parse needs a new
// SaxRun; the handler is held by reference and must outlive it.
class SaxRun {
public:
    SaxRun(SaxHandler& h) : handler_(h) {
        // An abort left over from an earlier parse would silence this one from its first event.
        handler_.aborted_ = false;
        std::memset(&sax_, 0, sizeof sax_);
        // Without this mark libxml2 ignores the namespace-aware element callbacks and serror. The
        // memset before it leaves the callbacks not set below null.
        sax_.initialized = XML_SAX2_MAGIC;
        sax_.startDocument = &SaxRun::onStartDocument;
        sax_.endDocument = &SaxRun::onEndDocument;
        sax_.startElementNs = &SaxRun::onStartElement;
        sax_.endElementNs = &SaxRun::onEndElement;
        sax_.characters = &SaxRun::onCharacters;
        // CDATA goes the same way as plain text, so a handler cannot tell them apart.
        sax_.cdataBlock = &SaxRun::onCharacters;
        sax_.serror = &SaxRun::onError;
    }

    bool run(const char* data, std::size_t size, bool fromFile, const std::filesystem::path& path, ParseError* error) {
        useCp932ForShiftJis();
        ErrorCapture capture;  // decoding errors come without a parser context
        xmlGenericErrorFunc oldGeneric = xmlGenericError;
        void* oldGenericContext = xmlGenericErrorContext;
        xmlSetGenericErrorFunc(nullptr, &silent);
        // Puts the process's generic error handler back on every return path, the early ones
        // included.
        struct Restore {
            xmlGenericErrorFunc f;
            void* c;
            ~Restore() { xmlSetGenericErrorFunc(c, f); }
        } restore{oldGeneric, oldGenericContext};
        // A chunk the declared encoding cannot decode halts the parser without marking the
        // document as not well-formed: only the chunk's result tells.
        bool undecodable = false;
        auto parse = [&](xmlParserCtxt* c, const char* chunk, int n, int terminate) {
            if (xmlParseChunk(c, chunk, n, terminate) != 0 && !fatal_) undecodable = true;
        };
        xmlParserCtxt* ctxt = nullptr;
        if (fromFile) {
            // Streamed in chunks: big documents need not fit in memory twice.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                if (error) *error = ParseError{"cannot open " + path.string(), 0, 0};
                return false;
            }
            char buf[65536];
            // Four bytes let libxml2 guess the encoding from a byte order mark or the first
            // characters. A shorter file passes what it has; the loop below is then skipped and
            // the closing call settles the result.
            in.read(buf, 4);
            ctxt = xmlCreatePushParserCtxt(&sax_, this, buf, static_cast<int>(in.gcount()), path.c_str());
            if (!ctxt) return failed(error, "cannot create the parser");
            xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
            // The last read hits the end of the file yet still delivers bytes, so gcount decides,
            // not the stream state. A file of 100000 bytes goes in as 4, 65536 and 34460.
            while (in && !stopped(ctxt)) {
                in.read(buf, sizeof buf);
                if (in.gcount() > 0) parse(ctxt, buf, static_cast<int>(in.gcount()), 0);
            }
            // The empty closing chunk tells the parser that the input is over; without it an
            // element left open at the end would go unnoticed.
            if (!stopped(ctxt)) parse(ctxt, nullptr, 0, 1);
        } else {
            ctxt = xmlCreatePushParserCtxt(&sax_, this, nullptr, 0, nullptr);
            if (!ctxt) return failed(error, "cannot create the parser");
            xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
            std::size_t pos = 0;
            while (pos < size && !stopped(ctxt)) {
                // xmlParseChunk takes an int length, so large buffers go in pieces of at most 1
                // MiB: 2500000 bytes become 1048576, 1048576 and 402848.
                const std::size_t n = std::min<std::size_t>(size - pos, 1 << 20);
                parse(ctxt, data + pos, static_cast<int>(n), 0);
                pos += n;
            }
            if (!stopped(ctxt)) parse(ctxt, nullptr, 0, 1);
        }
        // Must be read before the context is freed.
        const bool wellFormed = ctxt->wellFormed != 0;
        xmlFreeParserCtxt(ctxt);
        // Comes first, so a handler that calls abort from fatalError gets "aborted" and not the
        // parser's message.
        if (handler_.aborted()) return failed(error, "aborted");
        if (fatal_ || !wellFormed) {
            if (error) *error = fatal_ ? firstFatal_ : ParseError{"the document is not well-formed", 0, 0};
            return false;
        }
        if (undecodable) {
            if (error) *error = capture.first("the document holds bytes its encoding cannot decode");
            return false;
        }
        return true;
    }

private:
    // disableSAX covers the case where libxml2 halted by itself without a fatal error reaching
    // onError.
    bool stopped(xmlParserCtxt* ctxt) const { return fatal_ || handler_.aborted() || ctxt->disableSAX; }
    bool failed(ParseError* error, const char* what) {
        if (error) *error = ParseError{what, 0, 0};
        return false;
    }

    static SaxRun* self(void* ctx) { return static_cast<SaxRun*>(ctx); }
    // After a fatal error or an abort no more events reach the handler.
    bool live() const { return !fatal_ && !handler_.aborted(); }

    static void onStartDocument(void* ctx) {
        if (self(ctx)->live()) self(ctx)->handler_.startDocument();
    }
    static void onEndDocument(void* ctx) {
        if (self(ctx)->live()) self(ctx)->handler_.endDocument();
    }
    static void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                               int, const xmlChar**, int nbAttributes, int, const xmlChar** attrs) {
        SaxRun* r = self(ctx);
        if (!r->live()) return;
        // The strings are reused from element to element: big documents have millions.
        r->qName_.clear();
        if (prefix) r->qName_.append(sv(prefix)).append(":");
        r->qName_.append(sv(localname));
        // Shrinks or grows to this element's count; the loop then overwrites every field, so
        // nothing of the previous element shows through.
        r->attrs_.resize(static_cast<std::size_t>(nbAttributes));
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attrs + i * 5;  // localname, prefix, URI, value, end
            SaxAttribute& att = r->attrs_[static_cast<std::size_t>(i)];
            att.localName = sv(a[0]);
            att.qName.clear();
            if (a[1]) att.qName.append(sv(a[1])).append(":");
            att.qName.append(att.localName);
            att.uri = sv(a[2]);
            assignAttributeValue(att.value, reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]));
        }
        // qName_ and attrs_ are overwritten by the next start tag, so a handler must copy what it
        // wants to keep.
        r->handler_.startElement(sv(uri), sv(localname), r->qName_, r->attrs_);
    }
    static void onEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        SaxRun* r = self(ctx);
        if (!r->live()) return;
        // Built again because the tags of child elements have overwritten qName_ since the start
        // tag.
        r->qName_.clear();
        if (prefix) r->qName_.append(sv(prefix)).append(":");
        r->qName_.append(sv(localname));
        r->handler_.endElement(sv(uri), sv(localname), r->qName_);
    }
    static void onCharacters(void* ctx, const xmlChar* ch, int len) {
        if (self(ctx)->live()) self(ctx)->handler_.characters(std::string_view(reinterpret_cast<const char*>(ch), len));
    }
    static void onError(void* ctx, xmlErrorPtr e) {
        SaxRun* r = self(ctx);
        // Warnings are dropped, and so is whatever follows the first fatal error, which keeps
        // firstFatal_ the root cause.
        if (!e || e->level < XML_ERR_ERROR || r->fatal_) return;
        std::string message = e->message ? e->message : "XML error";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        const ParseError pe{message, e->line, e->int2};
        if (e->level == XML_ERR_FATAL) {
            r->fatal_ = true;
            r->firstFatal_ = pe;
            // live() would already be false here because fatal_ was just set, so only the abort is
            // tested.
            if (!r->handler_.aborted()) r->handler_.fatalError(pe);
        } else if (r->live()) {
            r->handler_.error(pe);
        }
    }

    SaxHandler& handler_;
    xmlSAXHandler sax_;
    std::vector<SaxAttribute> attrs_;
    std::string qName_;
    bool fatal_ = false;
    ParseError firstFatal_;
};

bool parseFile(const std::filesystem::path& path, SaxHandler& handler, ParseError* error) {
    // A pipe would block the read and a device would never end: documents are regular files.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Rejects directories too. A missing file passes this test and is reported by the failed open
    // in run.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (error) *error = ParseError{"not a regular file: " + path.string(), 0, 0};
        return false;
    }
    SaxRun run(handler);
    return run.run(nullptr, 0, true, path, error);
}

bool parseMemory(std::string_view bytes, SaxHandler& handler, ParseError* error) {
    SaxRun run(handler);
    return run.run(bytes.data(), bytes.size(), false, {}, error);
}

}  // namespace dorn::xml
