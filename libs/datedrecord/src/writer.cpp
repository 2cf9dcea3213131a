#include "dw/datedrecord/writer.h"

#include <utility>

#include "dw/runtime/error.h"

namespace dw::datedrecord {

Writer::Writer(std::string path) : path_(std::move(path)) {
    file_.emplace(path_);
}

Writer::~Writer() = default;
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;

void Writer::add(const Record& record) {
    if (!file_) {
        raise(err::kBadFileMode);
    }
    file_->write(encode(record));
}

void Writer::commit() {
    if (!file_) {
        raise(err::kBadFileMode);
    }
    file_->commit();
}

} // namespace dw::datedrecord
