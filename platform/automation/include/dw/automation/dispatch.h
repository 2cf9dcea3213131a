#pragma once
// Late-bound objects: members reached by name or by dispatch id.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dw/automation/variant.h"
#include "dw/runtime/error.h"

namespace dw {
namespace err {
inline constexpr int32_t kWrongArgumentCount = 450;
} // namespace err

namespace automation {

using DispId = int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

const char* kindName(InvokeKind kind);

/// A late-bound object. Failures are run-time errors: 438 for a member the object does not
/// have (or not of that kind), 450 for a wrong number of arguments, others as the object
/// decides.
class Dispatch {
public:
    virtual ~Dispatch() = default;

    /// The dispatch id of a member name, compared without case; raises 438 when unknown.
    virtual DispId idOfName(std::string_view name) = 0;
    /// Calls a method, reads a property, or sets one (the new value is the last argument).
    virtual Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args) = 0;

    Variant call(DispId id, std::initializer_list<Variant> args = {}) {
        return invoke(id, InvokeKind::Method, std::span(args.begin(), args.size()));
    }
    Variant get(DispId id) { return invoke(id, InvokeKind::PropertyGet, {}); }
    void put(DispId id, const Variant& value) {
        invoke(id, InvokeKind::PropertyPut, std::span(&value, 1));
    }
    Variant call(std::string_view name, std::initializer_list<Variant> args = {}) {
        return call(idOfName(name), args);
    }
    Variant get(std::string_view name) { return get(idOfName(name)); }
    void put(std::string_view name, const Variant& value) { put(idOfName(name), value); }
};

/// A Dispatch built from a table of members, for providers and test fakes.
class MemberTable : public Dispatch {
public:
    using Method = std::function<Variant(std::span<const Variant>)>;
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant&)>;

    DispId idOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override;

protected:
    void addMethod(DispId id, std::string name, Method method);
    /// A property; either accessor may be empty (read-only, write-only).
    void addProperty(DispId id, std::string name, Getter get, Setter put);

private:
    struct Member {
        std::string name;
        Method method;
        Getter get;
        Setter put;
    };
    std::map<DispId, Member> members_;
};

/// Raises 450 unless `args` holds exactly `count` values.
void requireArgs(std::span<const Variant> args, std::size_t count);

} // namespace automation
} // namespace dw
