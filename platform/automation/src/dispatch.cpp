#include "dw/automation/dispatch.h"

#include "dw/runtime/text.h"

namespace dw::automation {

const char* kindName(InvokeKind kind) {
    switch (kind) {
    case InvokeKind::Method:
        return "method";
    case InvokeKind::PropertyGet:
        return "get";
    case InvokeKind::PropertyPut:
        return "put";
    }
    return "?";
}

void requireArgs(std::span<const Variant> args, std::size_t count) {
    if (args.size() != count) {
        raise(err::kWrongArgumentCount);
    }
}

DispId MemberTable::idOfName(std::string_view name) {
    for (const auto& [id, member] : members_) {
        if (equalsNoCase(member.name, name)) {
            return id;
        }
    }
    raise(err::kNoSuchMember);
}

Variant MemberTable::invoke(DispId id, InvokeKind kind, std::span<const Variant> args) {
    const auto it = members_.find(id);
    if (it == members_.end()) {
        raise(err::kNoSuchMember);
    }
    const Member& m = it->second;
    switch (kind) {
    case InvokeKind::Method:
        if (m.method) {
            return m.method(args);
        }
        break;
    case InvokeKind::PropertyGet:
        if (m.get) {
            requireArgs(args, 0);
            return m.get();
        }
        break;
    case InvokeKind::PropertyPut:
        if (m.put) {
            requireArgs(args, 1);
            m.put(args[0]);
            return {};
        }
        break;
    }
    raise(err::kNoSuchMember);
}

void MemberTable::addMethod(DispId id, std::string name, Method method) {
    Member& m = members_[id];
    m.name = std::move(name);
    m.method = std::move(method);
}

void MemberTable::addProperty(DispId id, std::string name, Getter get, Setter put) {
    Member& m = members_[id];
    m.name = std::move(name);
    m.get = std::move(get);
    m.put = std::move(put);
}

} // namespace dw::automation
