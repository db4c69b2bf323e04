/*
 * Lets an object offer its members by name and id and send events to connected sinks. Members are
 * registered in tables first; a caller then asks GetIDsOfNames for an id and passes it to Invoke,
 * which picks the handler. Events go from fireEvent through a connection point to its sinks. A
 * connection point shares its owner's reference count, so holding either one keeps both alive. On
 * the host side, connectEvents ties a sink to a source and EventConnection undoes it.
 */
#include "common/com/dispatch.h"

#include <algorithm>

namespace dorn::com {

namespace {
std::atomic<long> g_moduleCount{0};

// Folds ASCII letters only; other bytes, such as those of UTF-8 names, must match exactly.
std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}
}  // namespace

void moduleAddRef() { ++g_moduleCount; }
void moduleRelease() { --g_moduleCount; }
long moduleCount() { return g_moduleCount.load(); }

// Hands hr back so that a handler can record the error and return in one statement. Callers that
// gave no error record still get the code.
HRESULT Invocation::fail(HRESULT hr, int argIndex, std::string description) const {
    if (error) {
        error->argIndex = argIndex;
        error->description = std::move(description);
    }
    return hr;
}

std::string detail::mismatchText(int index, const Variant& arg, VARTYPE wanted, HRESULT hr) {
    std::string what = hr == DISP_E_OVERFLOW ? "out of range" : "type mismatch";
    // Arguments are counted from 0 inside and from 1 in the text: index 0 reads "argument 1".
    return "argument " + std::to_string(index + 1) + ": " + what + " (" + varTypeName(arg.deref().type()) +
           " to " + varTypeName(wanted) + ")";
}

// ---- connection points -----------------------------------------------------------------

class DispatchObject::ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(DispatchObject* owner, const Guid& iid, std::vector<std::pair<DISPID, std::string>> events)
        : owner_(owner), iid_(iid), events_(std::move(events)) {}

    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
            *out = iid == IID_IUnknown ? static_cast<void*>(static_cast<IUnknown*>(this))
                                       : static_cast<void*>(static_cast<IConnectionPoint*>(this));
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The point lives as long as its object.
    uint32_t AddRef() override { return owner_->AddRef(); }
    // May end the owner and this point with it, so nothing here may be touched afterwards.
    uint32_t Release() override { return owner_->Release(); }

    HRESULT GetConnectionInterface(Guid& iid) override {
        iid = iid_;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, uint32_t& cookie) override {
        auto d = queryInterface<IDispatch>(sink, IID_IDispatch);
        if (!d) return CONNECT_E_CANNOTCONNECT;
        // Counting starts at 1, which leaves 0 for an EventConnection without a connection.
        cookie = ++lastCookie_;
        sinks_.emplace_back(cookie, std::move(d));
        return S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override {
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
        if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
        // Keep the sink alive until it is out of the list: its release may re-enter us.
        ComPtr<IDispatch> keep = std::move(it->second);
        sinks_.erase(it);
        return S_OK;
    }
    std::string GetEventName(DISPID id) override {
        for (const auto& [eid, name] : events_)
            if (eid == id) return name;
        return {};
    }

    // Works through a copy of the list: a sink disconnected during the event still receives it,
    // and one connected during it waits for the next.
    void fire(DISPID id, const std::vector<Variant>& args) {
        // A sink may connect or disconnect while it handles the event.
        auto sinks = sinks_;
        for (auto& [cookie, sink] : sinks) {
            // Each sink gets its own copy, because Invoke takes writable arguments and one sink's
            // changes must not reach the next.
            std::vector<Variant> a = args;
            Variant ignored;
            // The return code is dropped, so a failing sink does not keep the event from the
            // others.
            sink->Invoke(id, DISPATCH_METHOD, a, &ignored, nullptr);
        }
    }
    const Guid& iid() const { return iid_; }
    size_t count() const { return sinks_.size(); }
    void clear() { sinks_.clear(); }

private:
    // A plain pointer, not a counted one: the owner holds this point, and a counted reference back
    // would keep both alive for good.
    DispatchObject* owner_;
    Guid iid_;
    std::vector<std::pair<DISPID, std::string>> events_;
    std::vector<std::pair<uint32_t, ComPtr<IDispatch>>> sinks_;
    uint32_t lastCookie_ = 0;
};

// ---- DispatchObject --------------------------------------------------------------------

DispatchObject::DispatchObject() { moduleAddRef(); }

DispatchObject::~DispatchObject() {
    // Releasing a sink can run its code, so this happens while the object's tables still exist.
    for (auto& p : points_) p->clear();
    moduleRelease();
}

HRESULT DispatchObject::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
    } else if (iid == IID_IDispatch) {
        *out = static_cast<IDispatch*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        // An object without event interfaces denies being a container, so callers learn at once
        // that there is nothing to connect to.
        if (points_.empty()) return E_NOINTERFACE;
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        // The search runs to the end, so of two entries with the same id the later one wins.
        for (const auto& [i, p] : interfaces_)
            if (i == iid) *out = p;
        if (!*out) return E_NOINTERFACE;
    }
    // One count for whichever branch set the pointer; the failing branches have returned before
    // this.
    AddRef();
    return S_OK;
}

uint32_t DispatchObject::AddRef() { return ++refs_; }

uint32_t DispatchObject::Release() {
    // The count is kept in a local because onFinalRelease may destroy the object, after which
    // refs_ is gone.
    uint32_t n = --refs_;
    if (n == 0) onFinalRelease();
    return n;
}

// Registering an id again replaces its handlers but keeps its first name, while the new name also
// leads to it. With id 5 added as Width and then as Breadth, both names find 5 and GetNameOfID(5)
// gives Width.
void DispatchObject::addMember(DISPID id, std::string_view name, Handler method, Handler get, Handler put,
                               bool isMethod) {
    Member& m = members_[id];
    if (m.name.empty()) m.name = std::string(name);
    m.id = id;
    m.isMethod = isMethod;
    m.method = std::move(method);
    m.get = std::move(get);
    m.put = std::move(put);
    names_[lower(name)] = id;
}

// The pointer is later handed out unchanged as a void*, so it must already be cast to the
// interface that iid names.
void DispatchObject::addInterface(const Guid& iid, void* itf) { interfaces_.emplace_back(iid, itf); }

HRESULT DispatchObject::GetIDsOfNames(std::string_view name, DISPID& id) {
    auto it = names_.find(lower(name));
    if (it == names_.end()) {
        id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    id = it->second;
    return S_OK;
}

std::string DispatchObject::GetNameOfID(DISPID id) {
    auto it = members_.find(id);
    return it == members_.end() ? std::string() : it->second.name;
}

std::vector<std::pair<DISPID, std::string>> DispatchObject::memberNames() const {
    std::vector<std::pair<DISPID, std::string>> r;
    for (const auto& [id, m] : members_) r.emplace_back(id, m.name);
    return r;
}

// Write flags are looked at first, so a call with both read and write flags counts as a write.
// Methods accept a property read and properties accept a method call, which lets
// DispatchDriver::call send both flags for either kind.
HRESULT DispatchObject::Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                               DispError* error) {
    auto it = members_.find(id);
    if (it == members_.end()) {
        if (error) error->description = "no member with dispatch id " + std::to_string(id);
        return DISP_E_MEMBERNOTFOUND;
    }
    const Member& m = it->second;
    const Handler* h = nullptr;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!m.isMethod) h = &m.put;
    } else if (m.isMethod) {
        if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) h = &m.method;
    } else if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
        h = &m.get;
    }
    // Catches both flags that fit no handler and a handler left empty, such as the put of a
    // read-only property.
    if (!h || !*h) {
        if (error) {
            bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
            error->description = m.name + (m.isMethod ? " is a method" : put ? " cannot be written" : " cannot be read");
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    // A member may raise an event whose sink drops the caller's last reference.
    ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
    // Gives the handler somewhere to write when the caller wants no result.
    Variant scratch;
    Invocation inv{id, flags, args, result ? *result : scratch, error};
    // A handler fills the result only on success; callers see VT_EMPTY otherwise.
    inv.result = Variant();
    return (*h)(inv);
}

void DispatchObject::addEventInterface(const Guid& iid, std::vector<std::pair<DISPID, std::string>> events) {
    // Points are held by pointer so that their addresses stay valid when the vector grows;
    // FindConnectionPoint hands them out.
    points_.push_back(std::make_unique<ConnectionPoint>(this, iid, std::move(events)));
}

DispatchObject::ConnectionPoint* DispatchObject::findPoint(const Guid& iid) const {
    if (points_.empty()) return nullptr;
    // A nil id means the event interface added first, so the order of addEventInterface calls
    // decides the default.
    if (iid.isNil()) return points_.front().get();
    for (const auto& p : points_)
        if (p->iid() == iid) return p.get();
    return nullptr;
}

HRESULT DispatchObject::FindConnectionPoint(const Guid& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = findPoint(iid);
    if (!*out) return CONNECT_E_NOCONNECTION;
    (*out)->AddRef();
    return S_OK;
}

// Without a matching connection point the event is dropped silently.
void DispatchObject::fireEvent(DISPID id, std::vector<Variant> args, const Guid& iid) {
    if (auto* p = findPoint(iid)) {
        // A sink may drop the last reference to this object while it handles the event.
        ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
        p->fire(id, args);
    }
}

size_t DispatchObject::sinkCount(const Guid& iid) const {
    auto* p = findPoint(iid);
    return p ? p->count() : 0;
}

// ---- host side -------------------------------------------------------------------------

HRESULT EventSink::Invoke(DISPID id, uint16_t, std::span<Variant> args, Variant* result, DispError*) {
    if (result) *result = Variant();
    if (cb_) cb_(id, args);
    return S_OK;
}

// The source is left with no point, so disconnecting it does nothing and the sink is not removed
// twice.
EventConnection::EventConnection(EventConnection&& o) noexcept
    : point_(std::move(o.point_)), cookie_(std::exchange(o.cookie_, 0)) {}

EventConnection& EventConnection::operator=(EventConnection&& o) noexcept {
    // Without this test, moving a connection onto itself would disconnect it.
    if (this != &o) {
        disconnect();
        point_ = std::move(o.point_);
        cookie_ = std::exchange(o.cookie_, 0);
    }
    return *this;
}

void EventConnection::disconnect() {
    if (point_) {
        // Unadvise needs the point, so the reference goes only afterwards. Resetting it makes a
        // second call harmless.
        point_->Unadvise(cookie_);
        point_.reset();
    }
}

// Any connection already in out ends first, even if the new one then fails. Only success fills out
// again; its reference to the point then keeps a DispatchObject source alive until disconnect.
HRESULT connectEvents(IUnknown* source, const Guid& iid, IDispatch* sink, EventConnection& out) {
    out.disconnect();
    auto container = queryInterface<IConnectionPointContainer>(source, IID_IConnectionPointContainer);
    if (!container) return CONNECT_E_NOCONNECTION;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = container->FindConnectionPoint(iid, point.put());
    if (FAILED(hr)) return hr;
    uint32_t cookie = 0;
    hr = point->Advise(sink, cookie);
    if (FAILED(hr)) return hr;
    out.point_ = std::move(point);
    out.cookie_ = cookie;
    return S_OK;
}

}  // namespace dorn::com
