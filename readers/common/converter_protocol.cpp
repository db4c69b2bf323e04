/*
 * Serves a parsed file to callers one value at a time through a dispatch object, and holds the
 * identity table of the six families. The constructor declares the members under the family's
 * dispatch ids and, for Dm and SimaDm, adds a typed facet that forwards to the same object. A
 * getter looks up its layer, record, point or text afresh through layerAt, currentLayer,
 * currentData, textAt or pointAt, and a null lookup becomes a default answer. The model, with the
 * selected layer and record in it, belongs to the source, so objects made over one source share
 * the selection. Callers select a layer before a record, since Gmap checks a record index against
 * the current layer.
 */
#include "readers/common/converter_protocol.h"

#include <array>
#include <utility>

#include "common/text/cp932.h"
#include "readers/common/converter_interfaces.h"

namespace dorn::readers {

using com::HRESULT;
using com::S_FALSE;
using com::S_OK;

namespace {

// Rows stand in the order of the ConverterFamily enumerators, because converterIdentity indexes by
// the enum value and does not look at the family field. A new family needs its row at the matching
// place and a larger array size.
const std::array<ConverterIdentity, 6>& identities() {
    // A function-local static is built on the first call, so the table is ready even when another
    // static initialiser asks for it.
    static const std::array<ConverterIdentity, 6> table{{
        {ConverterFamily::Gmap, "KelvraGmap", "KelvraGmap.KelvraCnvGmap", "KelvraCnvGmap",
         com::Guid::of("{BE7D6800-942A-4FF0-A655-BD5873D7777F}"), "IKelvraCnvGmap",
         com::Guid::of("{1DC6DA69-0186-4963-82BC-AABA126842AB}"), "KelvraGmap",
         com::Guid::of("{A2B9BCE6-2F6B-4098-BB6B-51F84F3237B8}")},
        {ConverterFamily::GXml, "KelvraGXml", "KelvraGXml.KelvraCnvGXml", "KelvraCnvGXml",
         com::Guid::of("{ADBBB9D1-8DAB-4BD6-8DCF-DCD91C86193C}"), "IKelvraCnvGXml",
         com::Guid::of("{DB207E8A-4D2F-40B5-A1E0-6C44DDE2C3A5}"), "KelvraGXml",
         com::Guid::of("{D62260C1-95D1-4BD4-9FE0-73786CF4D880}")},
        {ConverterFamily::Dm, "KelvraDm", "KelvraDm.KelvraCnvDm", "KelvraCnvDm",
         com::Guid::of("{85635DB5-F4F0-4A49-8B47-A3D67CC50BE3}"), "IKelvraCnvDm",
         com::Guid::of("{0B6B1912-7BE2-4278-AAAB-D8068B538591}"), "KELVRADMLib",
         com::Guid::of("{694013F3-DBC2-494B-862D-DA1D81823130}")},
        {ConverterFamily::SimaDm, "KelvraSimaDm", "KelvraSimaDm.KelvraCnvSimaDm", "KelvraCnvSimaDm",
         com::Guid::of("{D53094E5-2721-43B7-A0D4-70FEFF2EA5F0}"), "IKelvraCnvSimaDm",
         com::Guid::of("{78894DC2-8C85-42A3-B958-7EC690BEA8D6}"), "KELVRASIMADMLib",
         com::Guid::of("{93AE707B-ADA5-4476-B9E1-F93B841D16CB}")},
        {ConverterFamily::Sima, "KelvraSm", "KelvraSm.KelvraCnvDm", "KelvraCnvDm",
         com::Guid::of("{6F0C2A41-3B7E-4C55-9A1D-2E8B7C5D4F10}"), "IKelvraCnvSm",
         com::Guid::of("{6F0C2A42-3B7E-4C55-9A1D-2E8B7C5D4F10}"), "KelvraSm",
         com::Guid::of("{6F0C2A43-3B7E-4C55-9A1D-2E8B7C5D4F10}")},
        {ConverterFamily::Dxf, "KelvraDXF", "KelvraDXF.KelvraCnvDXF", "KelvraCnvDXF",
         com::Guid::of("{8A3E5B21-7C4D-4E6F-B1A2-5D9C0E3F7A20}"), "IKelvraCnvDXF",
         com::Guid::of("{8A3E5B22-7C4D-4E6F-B1A2-5D9C0E3F7A20}"), "KelvraDXF",
         com::Guid::of("{8A3E5B23-7C4D-4E6F-B1A2-5D9C0E3F7A20}")},
    }};
    return table;
}

// Dispatch ids of one member in each family; -1 where the family lacks it. The outside
// readers take the GXml ids and their own for what GXml lacks.
struct Ids {
    // The -1 default belongs to outside alone. The first four have no initialiser, and one left
    // out of a braced list would become 0, which passes for a real id, so each list spells out all
    // four.
    int gmap, gxml, dm, simadm, outside = -1;
    // Picks the id for one family. With {8, -1, 24, 20, 40}, GXml gets -1 and lacks the member,
    // while Sima and Dxf fall through to 40; with {4, 17, 31, 13} they take 17, the GXml id, and
    // outside is not consulted.
    int of(ConverterFamily f) const {
        switch (f) {
            case ConverterFamily::Gmap: return gmap;
            case ConverterFamily::GXml: return gxml;
            case ConverterFamily::Dm: return dm;
            case ConverterFamily::SimaDm: return simadm;
            case ConverterFamily::Sima:
            case ConverterFamily::Dxf: return gxml >= 0 ? gxml : outside;
        }
        // Reached for a value that is no enumerator; -1 makes the getter helpers leave the member
        // out.
        return -1;
    }
};

// Families whose every member is a method with its value as the result.
bool methodsOnly(ConverterFamily f) { return f == ConverterFamily::GXml || isOutsideFamily(f); }

// Model strings pass through here on their way out. Text that is already UTF-8 must not, as it
// would be decoded a second time.
std::string toBstr(const std::string& cp932) { return text::cp932ToUtf8Lossy(cp932); }

// The families that answer an HRESULT per member, have a typed facet and expose the spare point.
bool isDual(ConverterFamily f) { return f == ConverterFamily::Dm || f == ConverterFamily::SimaDm; }

// The typed dual interface of a DM library: a view of its object whose reference count
// is the object's own.
template <class Itf>
class DualFacet : public Itf {
public:
    // The owner is held as a plain pointer because it keeps this facet alive through facet_; a
    // counted reference back would form a cycle and neither would be freed.
    explicit DualFacet(ConverterObject* owner) : o_(owner) {}
    ~DualFacet() = default;

    // Identity and lifetime are the owner's: a reference taken through the facet keeps the whole
    // object alive, and asking the facet for another interface gives the same answer as asking the
    // object.
    HRESULT QueryInterface(const com::Guid& iid, void** out) override { return o_->QueryInterface(iid, out); }
    uint32_t AddRef() override { return o_->AddRef(); }
    uint32_t Release() override { return o_->Release(); }

    // The comma operator drops the bool from the source, so the caller gets S_OK whether or not
    // the call succeeded. ReadFile and CloseFile do the same, as do the late-bound versions in
    // declareMembers.
    HRESULT Init() override { return o_->Init(), S_OK; }
    // Here the failure is a bare code; the late-bound path adds a description through
    // openFileResult.
    HRESULT OpenFile(const std::string& fileName) override { return o_->OpenFile(fileName) ? S_OK : CTL_E_FILENOTFOUND; }
    HRESULT ReadFile() override { return o_->ReadFile(), S_OK; }
    HRESULT CloseFile() override { return o_->CloseFile(), S_OK; }
    // S_FALSE is a success code, so a FAILED test on it does not fire. It has to agree with the
    // result given to lifecycle for Term.
    HRESULT Term() override { return o_->Term(), S_FALSE; }

    // The getter runs before give looks at the pointer, so a null out parameter still costs the
    // lookup, and for a pooled layer may refill the cached one.
    HRESULT GetLayerCount(int32_t* v) override { return give(v, o_->GetLayerCount()); }
    HRESULT GetLayerCode(int32_t i, std::string* v) override { return give(v, o_->GetLayerCode(i)); }
    HRESULT GetLayerType(int32_t i, int32_t* v) override { return give(v, o_->GetLayerType(i)); }
    HRESULT GetLayerDataCount(int32_t i, int32_t* v) override { return give(v, o_->GetLayerDataCount(i)); }
    HRESULT GetLayerAttributeCount(int32_t i, int32_t* v) override { return give(v, o_->GetLayerAttributeCount(i)); }
    HRESULT GetLayerTextCount(int32_t i, int32_t* v) override { return give(v, o_->GetLayerTextCount(i)); }
    HRESULT GetLayerAttributeName(int32_t i, std::string* v) override { return give(v, o_->GetLayerAttributeName(i)); }
    HRESULT put_SetCurLayerIndex(int32_t i) override { return o_->SetCurLayerIndex(i), S_OK; }
    HRESULT put_SetCurDataIndex(int32_t i) override { return o_->SetCurDataIndex(i), S_OK; }
    HRESULT GetDataXyCount(int32_t* v) override { return give(v, o_->GetDataXyCount()); }
    HRESULT GetDataX(int32_t i, double* v) override { return give(v, o_->GetDataX(i)); }
    HRESULT GetDataY(int32_t i, double* v) override { return give(v, o_->GetDataY(i)); }
    HRESULT GetDataZ(int32_t i, double* v) override { return give(v, o_->GetDataZ(i)); }
    HRESULT GetDataMidX(double* v) override { return give(v, o_->GetDataMidX()); }
    HRESULT GetDataMidY(double* v) override { return give(v, o_->GetDataMidY()); }
    HRESULT GetDataMidR(double* v) override { return give(v, o_->GetDataMidR()); }
    HRESULT GetDataLineType(int16_t* v) override { return give(v, o_->GetDataLineType()); }
    HRESULT GetDataAttribute(int32_t i, std::string* v) override { return give(v, o_->GetDataAttribute(i)); }
    HRESULT GetDataTextInfo(int32_t i, std::string* v) override { return give(v, o_->GetDataTextInfo(i)); }
    HRESULT GetDataTextX(int32_t i, double* v) override { return give(v, o_->GetDataTextX(i)); }
    HRESULT GetDataTextY(int32_t i, double* v) override { return give(v, o_->GetDataTextY(i)); }
    HRESULT GetDataTextCurBPoint(int32_t i, int16_t* v) override { return give(v, o_->GetDataTextCurBPoint(i)); }
    HRESULT GetDataTextCurTPoint(int32_t i, int16_t* v) override { return give(v, o_->GetDataTextCurTPoint(i)); }
    HRESULT GetDataTextFont(int32_t i, std::string* v) override { return give(v, o_->GetDataTextFont(i)); }
    HRESULT GetDataTextAngle(int32_t i, double* v) override { return give(v, o_->GetDataTextAngle(i)); }
    HRESULT GetDataTextTBType(int32_t i, int16_t* v) override { return give(v, o_->GetDataTextTBType(i)); }
    HRESULT GetFileType(std::string* v) override { return give(v, o_->GetFileType()); }
    HRESULT GetFileXyType(int32_t* v) override { return give(v, o_->GetFileXyType()); }
    HRESULT put_SetFileXyType(int32_t value) override { return o_->SetFileXyType(value), S_OK; }

protected:
    template <class T, class V>
    static HRESULT give(T* out, V&& value) {
        // A null out parameter is answered with E_POINTER before anything is written.
        if (!out) return com::E_POINTER;
        *out = std::forward<V>(value);
        return S_OK;
    }
    ConverterObject* o_;
};

// Adds the one typed member that Dm lacks, in step with the -1 for Dm in the GetLayerName ids.
class SimaDmFacet final : public DualFacet<IKelvraCnvSimaDm> {
public:
    using DualFacet::DualFacet;
    HRESULT GetLayerName(int32_t i, std::string* v) override { return give(v, o_->GetLayerName(i)); }
};

}  // namespace

// The index is not checked, so family must be one of the enumerators. The reference stays valid
// until the program's statics are destroyed.
const ConverterIdentity& converterIdentity(ConverterFamily family) {
    return identities()[static_cast<std::size_t>(family)];
}

// The source must not be null, since the lifecycle calls and getters dereference it unchecked.
// Members are declared from family_, which is therefore set first.
ConverterObject::ConverterObject(ConverterFamily family, std::shared_ptr<ConverterSource> source)
    : family_(family), source_(std::move(source)) {
    declareMembers();
    const com::Guid& iid = identity().iid;
    if (family_ == ConverterFamily::Dm) {
        auto facet = std::make_shared<DualFacet<IKelvraCnvDm>>(this);
        addInterface(iid, static_cast<IKelvraCnvDm*>(facet.get()));
        // The facet must live as long as the object, because callers may hold a pointer to it from
        // QueryInterface. A shared_ptr<void> can hold either facet type and still destroys it as
        // the type it was made with.
        facet_ = facet;
    } else if (family_ == ConverterFamily::SimaDm) {
        auto facet = std::make_shared<SimaDmFacet>(this);
        addInterface(iid, static_cast<IKelvraCnvSimaDm*>(facet.get()));
        facet_ = facet;
    } else {
        // The dispatch-only libraries answer their interface id with the dispatch interface.
        addInterface(iid, static_cast<com::IDispatch*>(this));
    }
}

// Protected in the header, so outside code can neither delete the object directly nor place it on
// the stack.
ConverterObject::~ConverterObject() = default;

com::ComPtr<ConverterObject> makeConverter(ConverterFamily family, std::shared_ptr<ConverterSource> source) {
    return com::makeObject<ConverterObject>(family, std::move(source));
}

// Registers the members for late-bound calls. The helpers take a row of ids and a member function
// and choose the calling form from the family; members whose signature or rules fit no helper are
// added by hand.
void ConverterObject::declareMembers() {
    const ConverterFamily f = family_;

    // Members without arguments and getters with one index argument, served in the way
    // of the family.
    auto getter0 = [&](Ids ids, const char* name, auto fn) {
        int id = ids.of(f);
        // A negative id means the family has no such member, so nothing is registered and the name
        // stays unknown to callers.
        if (id < 0) return;
        using T = decltype((this->*fn)());
        if (f == ConverterFamily::Gmap)
            addProperty(id, name, [this, fn] { return (this->*fn)(); }, [](const com::Variant&) {});
        else if (methodsOnly(f))
            addMethod(id, name, [this, fn] { return (this->*fn)(); });
        else
            addMethod(id, name, [this, fn](T* out) -> HRESULT {
                *out = (this->*fn)();
                return S_OK;
            });
    };
    // As getter0, with an int32_t index passed on unchecked; range checks are left to the member
    // function. The 0 inside decltype only selects the type and is not evaluated.
    auto getter1 = [&](Ids ids, const char* name, auto fn) {
        int id = ids.of(f);
        if (id < 0) return;
        using T = decltype((this->*fn)(0));
        if (f == ConverterFamily::Gmap)
            addProperty(id, name, [this, fn](int32_t i) { return (this->*fn)(i); },
                        [](int32_t, const com::Variant&) {});
        else if (methodsOnly(f))
            addMethod(id, name, [this, fn](int32_t i) { return (this->*fn)(i); });
        else
            addMethod(id, name, [this, fn](int32_t i, T* out) -> HRESULT {
                *out = (this->*fn)(i);
                return S_OK;
            });
    };
    // The dual families discard the bool and answer the fixed dualResult; the others return the
    // bool itself. There is no test for a missing id, so each call must supply one for every
    // family.
    auto lifecycle = [&](Ids ids, const char* name, bool (ConverterObject::*fn)(), HRESULT dualResult) {
        int id = ids.of(f);
        if (isDual(f))
            addMethod(id, name, [this, fn, dualResult]() -> HRESULT {
                (this->*fn)();
                return dualResult;
            });
        else
            addMethod(id, name, [this, fn] { return (this->*fn)(); });
    };

    lifecycle({13, 3, 1, 1}, "Init", &ConverterObject::Init, S_OK);
    // OpenFile takes an argument, so lifecycle does not fit. The dual form works on the raw
    // invocation because it has to attach an error description, which a plain return value cannot
    // carry.
    if (isDual(f))
        addMethod(Ids{14, 4, 2, 2}.of(f), "OpenFile", [this](com::Invocation& inv) { return openFileResult(inv); });
    else
        addMethod(Ids{14, 4, 2, 2}.of(f), "OpenFile", [this](const std::string& path) { return OpenFile(path); });
    lifecycle({15, 5, 11, 3}, "ReadFile", &ConverterObject::ReadFile, S_OK);
    lifecycle({16, 6, 12, 4}, "CloseFile", &ConverterObject::CloseFile, S_OK);
    lifecycle({17, 7, 38, 34}, "Term", &ConverterObject::Term, S_FALSE);

    getter0(Ids{1, 10, 7, 5}, "GetLayerCount", &ConverterObject::GetLayerCount);
    getter1(Ids{18, 13, 17, 6}, "GetLayerCode", &ConverterObject::GetLayerCode);
    getter1(Ids{19, 12, 37, 7}, "GetLayerType", &ConverterObject::GetLayerType);
    getter1(Ids{20, 14, 36, 8}, "GetLayerDataCount", &ConverterObject::GetLayerDataCount);
    getter1(Ids{21, 15, 35, 9}, "GetLayerAttributeCount", &ConverterObject::GetLayerAttributeCount);
    getter1(Ids{22, 16, 34, 10}, "GetLayerTextCount", &ConverterObject::GetLayerTextCount);
    // Absent from Gmap and Dm; the outside families take the GXml id 27.
    getter1(Ids{-1, 27, -1, 35}, "GetLayerName", &ConverterObject::GetLayerName);
    // Two arguments fit neither getter helper. The test is for GXml alone, so Sima and Dxf do not
    // get this member although they share the other GXml ids.
    if (f == ConverterFamily::GXml)
        addMethod(11, "GetLayerInfo", [this](int32_t layer, int32_t info) { return GetLayerInfo(layer, info); });
    getter1(Ids{35, 25, 15, 22}, "GetLayerAttributeName", &ConverterObject::GetLayerAttributeName);

    // Selection.
    {
        Ids layerIds{2, 1, 33, 11}, dataIds{3, 2, 32, 12};
        // Turns a member function into a setter bound to this object, so the three branches below
        // share the same selection code and its checks.
        auto put = [this](void (ConverterObject::*fn)(int32_t)) {
            return [this, fn](int32_t i) { (this->*fn)(i); };
        };
        if (f == ConverterFamily::Gmap) {
            // Reading answers a constant 0 whatever is selected. The explicit int32_t fixes the
            // type of the value the caller receives.
            addProperty(layerIds.gmap, "SetCurLayerIndex", [] { return int32_t{0}; }, put(&ConverterObject::SetCurLayerIndex));
            addProperty(dataIds.gmap, "SetCurDataIndex", [] { return int32_t{0}; }, put(&ConverterObject::SetCurDataIndex));
        } else if (methodsOnly(f)) {
            // The gxml field is read directly, which gives Sima and Dxf the same id as of(f)
            // would, since it is not negative.
            addProperty(layerIds.gxml, "SetCurLayerIndex", [this] { return CurLayerIndex(); }, put(&ConverterObject::SetCurLayerIndex));
            addProperty(dataIds.gxml, "SetCurDataIndex", [this] { return CurDataIndex(); }, put(&ConverterObject::SetCurDataIndex));
        } else {
            // A null getter declares the property write-only.
            addProperty(layerIds.of(f), "SetCurLayerIndex", nullptr, put(&ConverterObject::SetCurLayerIndex));
            addProperty(dataIds.of(f), "SetCurDataIndex", nullptr, put(&ConverterObject::SetCurDataIndex));
            // Only the dual families reach this branch, so the two -1 entries are never used: Dm
            // gets 8 and SimaDm 32.
            addProperty(Ids{-1, -1, 8, 32}.of(f), "SetFileXyType", nullptr, put(&ConverterObject::SetFileXyType));
        }
    }

    getter0(Ids{4, 17, 31, 13}, "GetDataXyCount", &ConverterObject::GetDataXyCount);
    getter1(Ids{23, 18, 30, 14}, "GetDataX", &ConverterObject::GetDataX);
    getter1(Ids{24, 19, 29, 15}, "GetDataY", &ConverterObject::GetDataY);
    getter1(Ids{25, 20, 28, 16}, "GetDataZ", &ConverterObject::GetDataZ);
    getter0(Ids{5, 21, 27, 17}, "GetDataMidX", &ConverterObject::GetDataMidX);
    getter0(Ids{6, 22, 26, 18}, "GetDataMidY", &ConverterObject::GetDataMidY);
    getter0(Ids{7, 23, 25, 19}, "GetDataMidR", &ConverterObject::GetDataMidR);
    getter0(Ids{8, -1, 24, 20, 40}, "GetDataLineType", &ConverterObject::GetDataLineType);
    // Only Gmap can ask for the number of attributes of a record.
    getter0(Ids{10, -1, -1, -1}, "GetDataAttributeCount", &ConverterObject::GetDataAttributeCount);
    getter1(Ids{26, 24, 16, 21}, "GetDataAttribute", &ConverterObject::GetDataAttribute);

    getter1(Ids{27, 28, 14, 23}, "GetDataTextInfo", &ConverterObject::GetDataTextInfo);
    getter1(Ids{28, 29, 23, 24}, "GetDataTextX", &ConverterObject::GetDataTextX);
    getter1(Ids{29, 30, 22, 25}, "GetDataTextY", &ConverterObject::GetDataTextY);
    // The outside families have the base point under 42 and the angle under 43, but no second
    // point, font or box type, whose rows carry no outside id.
    getter1(Ids{30, -1, 21, 26, 42}, "GetDataTextCurBPoint", &ConverterObject::GetDataTextCurBPoint);
    getter1(Ids{31, -1, 20, 27}, "GetDataTextCurTPoint", &ConverterObject::GetDataTextCurTPoint);
    getter1(Ids{32, -1, 13, 28}, "GetDataTextFont", &ConverterObject::GetDataTextFont);
    getter1(Ids{33, -1, 19, 29, 43}, "GetDataTextAngle", &ConverterObject::GetDataTextAngle);
    getter1(Ids{34, -1, 18, 30}, "GetDataTextTBType", &ConverterObject::GetDataTextTBType);

    getter0(Ids{9, 26, 9, 31}, "GetFileType", &ConverterObject::GetFileType);
    // The outside id would serve Dxf as well, so the test on the family is what keeps this member
    // to Sima.
    if (f == ConverterFamily::Sima) getter0(Ids{-1, -1, -1, -1, 41}, "GetHeaderFile", &ConverterObject::GetHeaderFile);
    // Ours, in every family: what was read of a file that stopped short, "" otherwise.
    getter0(Ids{50, 50, 50, 50}, "GetFileShortfall", &ConverterObject::GetFileShortfall);
    // Ours, in every family: the caller asks for no layer below the one given again.
    addMethod(51, "DropLayersBefore", [this](int32_t layer) { DropLayersBefore(layer); });
    // Ours, in every family: the records that could not be read, "" when all were.
    getter0(Ids{52, 52, 52, 52}, "GetFileUnread", &ConverterObject::GetFileUnread);
    // Ours, in every family: what the reader left out of the file, by kind.
    getter0(Ids{53, 53, 53, 53}, "GetFileSkipped", &ConverterObject::GetFileSkipped);
    // The two spellings differ in case alone, and the id is what separates the families.
    getter0(Ids{12, 8, 5, 33}, isDual(f) ? "GetFileXyType" : "GetFileXYType", &ConverterObject::GetFileXyType);
    getter0(Ids{11, 9, -1, -1}, "GetCoordTypeWJ", &ConverterObject::GetCoordTypeWJ);
}

// Late-bound OpenFile for the dual families. It checks the argument count, then converts the
// argument, and calls the source only when both succeed, so a malformed call leaves the open file
// and the model untouched.
HRESULT ConverterObject::openFileResult(com::Invocation& inv) {
    if (inv.args.size() != 1)
        return inv.fail(com::DISP_E_BADPARAMCOUNT, -1, "expects 1 argument, got " + std::to_string(inv.args.size()));
    std::string path;
    HRESULT hr = com::variantTo(inv.args[0], path);
    // The 0 points the error at the first argument; the other failures pass -1 because no single
    // argument is to blame.
    if (com::FAILED(hr)) return inv.fail(hr, 0, "the file name must be a String");
    // The member has no return value, so the result is left empty whether the open succeeds or
    // fails.
    inv.result = com::Variant();
    if (OpenFile(path)) return S_OK;
    return inv.fail(CTL_E_FILENOTFOUND, -1, "ファイルが見つかりません。 " + path);
}

// One index runs over two stores, first the layers held whole, then the pooled ones. With 3 whole
// layers, index 2 is m.layers[2] and index 5 asks the pool for its layer 2. A pooled answer points
// into pooledLayer_, which the next call for a different pooled layer overwrites, so two such
// pointers must not be kept at once.
const ReaderLayer* ConverterObject::layerAt(int32_t index) {
    const ReaderModel& m = source_->model();
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (i < m.layers.size()) return &m.layers[i];
    // Past the end of both stores; this keeps an impossible index from reaching the pool.
    if (i >= m.layerCount()) return nullptr;
    // A pooled layer is made whole once for all the calls that read it.
    if (i != pooledIndex_ || &m != pooledModel_ || m.pooled.generation() != pooledGeneration_) {
        if (!m.pooled.layer(i - m.layers.size(), pooledLayer_)) return nullptr;  // let go
        // The key is recorded after a successful fill, so an index that failed is tried again at
        // the next call. Model and generation belong to it because the same index can mean another
        // layer once either has changed.
        pooledIndex_ = i;
        pooledModel_ = &m;
        pooledGeneration_ = m.pooled.generation();
    }
    return &pooledLayer_;
}

// The stored selection may be out of range, since families other than Gmap do not check it;
// layerAt turns that into null.
const ReaderLayer* ConverterObject::currentLayer() { return layerAt(source_->model().curLayer); }

// Looks the record up anew on each call, so a changed selection takes effect at once. The pointer
// is meant for the current call, as it may lead into the cached pooled layer.
const ReaderData* ConverterObject::currentData() {
    const ReaderLayer* layer = currentLayer();
    int32_t index = source_->model().curData;
    if (!layer || index < 0 || static_cast<std::size_t>(index) >= layer->data.size()) return nullptr;
    return &layer->data[static_cast<std::size_t>(index)];
}

// Texts hang on the layer and not on the record, so the selected record has no bearing here.
const ReaderText* ConverterObject::textAt(int32_t index) {
    const ReaderLayer* layer = currentLayer();
    if (!layer || index < 0 || static_cast<std::size_t>(index) >= layer->texts.size()) return nullptr;
    return &layer->texts[static_cast<std::size_t>(index)];
}

const ReaderPoint* ConverterObject::pointAt(int32_t index) {
    const ReaderData* d = currentData();
    if (!d || index < 0) return nullptr;
    auto i = static_cast<std::size_t>(index);
    if (i < d->points.size()) return &d->points[i];
    // For a record of 4 points, index 4 answers the spare slot in Dm and SimaDm and null
    // elsewhere; index 5 is null in every family.
    if (i == d->points.size() && isDual(family_)) return &d->spare;
    return nullptr;
}

// Counts whole and pooled layers together, the same range that layerAt accepts.
int32_t ConverterObject::GetLayerCount() { return static_cast<int32_t>(source_->model().layerCount()); }

std::string ConverterObject::GetLayerCode(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    return l ? toBstr(l->code) : std::string();
}

std::string ConverterObject::GetLayerName(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    return l ? toBstr(l->name) : std::string();
}

int32_t ConverterObject::GetLayerType(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    if (l) return l->type;
    // Sima and Dxf answer 0 here although they follow GXml in most other respects, because the
    // test is for GXml itself.
    return family_ == ConverterFamily::GXml ? -1 : 0;
}

int32_t ConverterObject::GetLayerDataCount(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    // Counting makes a pooled layer whole, and the reads of that layer which follow reuse it.
    // Going back and forth between two pooled layers rebuilds one at each change.
    return l ? static_cast<int32_t>(l->data.size()) : 0;
}

int32_t ConverterObject::GetLayerAttributeCount(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    return l ? static_cast<int32_t>(l->attributeNames.size()) : 0;
}

int32_t ConverterObject::GetLayerTextCount(int32_t layer) {
    const ReaderLayer* l = layerAt(layer);
    return l ? static_cast<int32_t>(l->texts.size()) : 0;
}

// infoType counts from 1, while Layer_Info_Type counts from 0: 4 answers the line pattern, but
// passing the enumerator LinePattern, which is 3, answers blue. A missing layer and an unknown
// infoType both give -1.
int16_t ConverterObject::GetLayerInfo(int32_t layer, int32_t infoType) {
    const ReaderLayer* l = layerAt(layer);
    if (!l) return -1;
    switch (infoType) {
        case 1: return l->style.red;
        case 2: return l->style.green;
        case 3: return l->style.blue;
        case 4: return static_cast<int16_t>(l->style.linePattern);
        case 5: return static_cast<int16_t>(l->style.facePattern);
        default: return -1;
    }
}

// Unlike the layer getters above, index picks an attribute and the layer is the selected one, so
// SetCurLayerIndex has to come first.
std::string ConverterObject::GetLayerAttributeName(int32_t index) {
    const ReaderLayer* l = currentLayer();
    if (!l || index < 0 || static_cast<std::size_t>(index) >= l->attributeNames.size()) return {};
    return toBstr(l->attributeNames[static_cast<std::size_t>(index)]);
}

// With 5 layers, index 5 leaves the selection as it was in Gmap; the other families store it, and
// lookups through the current layer then find nothing. The record index is not reset, so it goes
// on to mean the same position in the new layer.
void ConverterObject::SetCurLayerIndex(int32_t index) {
    ReaderModel& m = source_->model();
    if (family_ == ConverterFamily::Gmap && (index < 0 || static_cast<std::size_t>(index) >= m.layerCount())) return;
    m.curLayer = index;
}

void ConverterObject::SetCurDataIndex(int32_t index) {
    ReaderModel& m = source_->model();
    if (family_ == ConverterFamily::Gmap) {
        // The check is against the layer selected now, so in Gmap the layer must be chosen before
        // the record.
        const ReaderLayer* l = currentLayer();
        if (!l || index < 0 || static_cast<std::size_t>(index) >= l->data.size()) return;
    }
    m.curData = index;
}

// Answers the stored value, which may lie outside the list.
int32_t ConverterObject::CurLayerIndex() { return source_->model().curLayer; }
int32_t ConverterObject::CurDataIndex() { return source_->model().curData; }

// The spare slot of the dual families is not counted, so a loop up to this count does not meet it.
int32_t ConverterObject::GetDataXyCount() {
    const ReaderData* d = currentData();
    return d ? static_cast<int32_t>(d->points.size()) : 0;
}

// A missing point gives 0, the same as a real coordinate of 0; callers tell them apart by keeping
// index below GetDataXyCount. Y and Z work alike.
double ConverterObject::GetDataX(int32_t index) {
    const ReaderPoint* p = pointAt(index);
    return p ? p->x : 0;
}
double ConverterObject::GetDataY(int32_t index) {
    const ReaderPoint* p = pointAt(index);
    return p ? p->y : 0;
}
double ConverterObject::GetDataZ(int32_t index) {
    const ReaderPoint* p = pointAt(index);
    return p ? p->z : 0;
}

// The centre and radius come from fields of the record itself, not from its points, and are 0 when
// no record is selected.
double ConverterObject::GetDataMidX() {
    const ReaderData* d = currentData();
    return d ? d->centreX : 0;
}
double ConverterObject::GetDataMidY() {
    const ReaderData* d = currentData();
    return d ? d->centreY : 0;
}
double ConverterObject::GetDataMidR() {
    const ReaderData* d = currentData();
    return d ? d->radius : 0;
}
int16_t ConverterObject::GetDataLineType() {
    const ReaderData* d = currentData();
    return d ? d->lineType : int16_t{0};
}
int32_t ConverterObject::GetDataAttributeCount() {
    const ReaderData* d = currentData();
    return d ? static_cast<int32_t>(d->attributes.size()) : 0;
}
std::string ConverterObject::GetDataAttribute(int32_t index) {
    const ReaderData* d = currentData();
    if (!d || index < 0 || static_cast<std::size_t>(index) >= d->attributes.size()) return {};
    return toBstr(d->attributes[static_cast<std::size_t>(index)]);
}

// The text getters take an index into the current layer's texts, and GetLayerTextCount gives the
// bound for it.
std::string ConverterObject::GetDataTextInfo(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? toBstr(t->text) : std::string();
}
double ConverterObject::GetDataTextX(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->x : 0;
}
double ConverterObject::GetDataTextY(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->y : 0;
}
int16_t ConverterObject::GetDataTextCurBPoint(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->basePoint : int16_t{0};
}
int16_t ConverterObject::GetDataTextCurTPoint(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->secondPoint : int16_t{0};
}
std::string ConverterObject::GetDataTextFont(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? toBstr(t->font) : std::string();
}
double ConverterObject::GetDataTextAngle(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->angle : 0;
}
int16_t ConverterObject::GetDataTextTBType(int32_t index) {
    const ReaderText* t = textAt(index);
    return t ? t->boxType : int16_t{0};
}

void ConverterObject::DropLayersBefore(int32_t layer) {
    ReaderModel& m = source_->model();
    // The caller's index covers both stores, so the whole layers are subtracted: with 3 of them,
    // 10 drops the pooled layers before 7. An index of 3 or less, negative ones included, does
    // nothing, and the signed comparison keeps the unsigned subtraction from wrapping. Whole
    // layers are not freed.
    if (layer > static_cast<int32_t>(m.layers.size())) m.pooled.dropBefore(static_cast<std::size_t>(layer) - m.layers.size());
}

std::string ConverterObject::GetHeaderFile() { return toBstr(source_->model().header); }
std::string ConverterObject::GetFileShortfall() { return toBstr(source_->model().shortfall); }
std::string ConverterObject::GetFileUnread() {
    const ReaderModel& m = source_->model();
    // The model's text is converted before the sentence about changed layers is added. That
    // sentence is already UTF-8 and would be garbled by the conversion. The number of changed
    // layers is asked for at each call, so a later call can report more than an earlier one.
    std::string told = toBstr(m.unread);
    // Layers whose file changed after it was read are served empty; they are told with the rest.
    if (const std::size_t changed = m.pooled.changedLayers())
        told += (told.empty() ? "" : "\n") + std::string("読めなかったのは 読み込んだ後でファイルが変わったレイヤ ") +
                std::to_string(changed) + " 件 です。";
    return told;
}
// Lines are joined first and converted together, which works because the tab, digits and newline
// are the same bytes in CP932 and UTF-8. A kind K left out 3 times gives K, a tab, 3 and a
// newline; nothing left out gives an empty string.
std::string ConverterObject::GetFileSkipped() {
    std::string lines;
    for (const auto& [kind, count] : source_->model().skipped) lines += kind + '\t' + std::to_string(count) + '\n';
    return toBstr(lines);
}
std::string ConverterObject::GetFileType() { return toBstr(source_->model().fileType); }
int32_t ConverterObject::GetFileXyType() { return source_->model().fileXyType; }
// Stored in the shared model without a check, so GetFileXyType answers it for other objects over
// the same source too.
void ConverterObject::SetFileXyType(int32_t value) { source_->model().fileXyType = value; }
int32_t ConverterObject::GetCoordTypeWJ() { return source_->model().coordTypeWJ; }

}  // namespace dorn::readers
