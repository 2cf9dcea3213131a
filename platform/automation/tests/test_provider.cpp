// A provider for the registry tests: "DW.Counter" counts calls of its method 1.
#include "dw/automation/provider.h"

namespace {

class Counter final : public dw::automation::MemberTable {
public:
    Counter() {
        addMethod(1, "Bump", [this](std::span<const dw::automation::Variant> args) {
            dw::automation::requireArgs(args, 0);
            return dw::automation::Variant(++count_);
        });
        addProperty(
            2, "Count", [this] { return dw::automation::Variant(count_); },
            [this](const dw::automation::Variant& v) { count_ = v.toI4(); });
        addMethod(3, "Fail",
                  [](std::span<const dw::automation::Variant>) -> dw::automation::Variant {
                      dw::raise(dw::err::kPermissionDenied);
                  });
    }

private:
    int32_t count_ = 0;
};

} // namespace

DW_AUTOMATION_PROVIDER(abi, progId, out) {
    return dw::automation::provide(abi, progId, out, "DW.Counter",
                                   [] { return std::make_shared<Counter>(); });
}
