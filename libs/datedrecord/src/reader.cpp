#include "dw/datedrecord/reader.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dw::datedrecord {
namespace {

int16_t int16At(const std::byte* p) {
    const auto lo = static_cast<unsigned>(p[0]);
    const auto hi = static_cast<unsigned>(p[1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Reads one 16-bit field; false when fewer than two bytes came.
bool readInt16(ByteSource& source, int16_t& value) {
    std::array<std::byte, kFieldSize> buf{};
    if (source.read(buf) != buf.size()) {
        return false;
    }
    value = int16At(buf.data());
    return true;
}

// Reads `length` bytes of text. A negative length cannot be satisfied and counts as a short
// text, like a length beyond the end of the file.
bool readText(ByteSource& source, int16_t length, std::string& text) {
    if (length < 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(length));
    return source.read(std::as_writable_bytes(std::span<char>(text))) == text.size();
}

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::byte> out) override {
        const std::size_t n = std::min(out.size(), bytes_.size() - pos_);
        if (n > 0) {
            std::memcpy(out.data(), bytes_.data() + pos_, n);
        }
        pos_ += n;
        return n;
    }
    bool failed() const override { return false; }

private:
    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE* f) : file_(f) {}
    std::size_t read(std::span<std::byte> out) override {
        if (out.empty()) {
            return 0;
        }
        return std::fread(out.data(), 1, out.size(), file_.get());
    }
    bool failed() const override { return std::ferror(file_.get()) != 0; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace

const char* diagnosticText(Failure failure) {
    switch (failure) {
    case Failure::CannotOpen:
        return "Could not open database file";
    case Failure::TitleLength:
        return "Error reading title string length";
    case Failure::Title:
        return "Error reading title string";
    case Failure::MemoLength:
        return "Error reading memo string length";
    case Failure::Memo:
        return "Error reading memo string";
    case Failure::Date:
        return "Error reading date";
    }
    return "";
}

namespace {

ReadResult readUntilStopped(ByteSource& source, const StoppingHandler& handler) {
    ReadResult result;
    Record record;
    for (;;) {
        int16_t titleLength = 0;
        if (!readInt16(source, titleLength)) {
            // Fewer than two bytes left is the normal end of the batch.
            if (source.failed()) {
                result.failures.push_back(Failure::TitleLength);
            }
            return result;
        }
        if (!readText(source, titleLength, record.title)) {
            result.failures.push_back(Failure::Title);
            return result;
        }
        int16_t memoLength = 0;
        if (!readInt16(source, memoLength)) {
            result.failures.push_back(Failure::MemoLength);
            return result;
        }
        if (!readText(source, memoLength, record.memo)) {
            // The date cannot follow a short memo, so the date failure comes with it.
            result.failures.push_back(Failure::Memo);
            result.failures.push_back(Failure::Date);
            result.shortMemoTitle = record.title;
            result.shortMemoLength = memoLength;
            return result;
        }
        if (!readInt16(source, record.day) || !readInt16(source, record.month) ||
            !readInt16(source, record.year)) {
            result.failures.push_back(Failure::Date);
            return result;
        }
        ++result.records;
        if (!handler(record)) {
            result.stopped = true;
            return result;
        }
    }
}

StoppingHandler always(const RecordHandler& handler) {
    return [&handler](const Record& r) {
        handler(r);
        return true;
    };
}

std::FILE* openForReading(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (f != nullptr && (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        f = nullptr;
    }
    return f;
}

} // namespace

ReadResult read(ByteSource& source, const RecordHandler& handler) {
    return readUntilStopped(source, always(handler));
}

ReadResult readBytes(std::span<const std::byte> bytes, const RecordHandler& handler) {
    MemorySource source(bytes);
    return read(source, handler);
}

ReadResult readFileWhile(const std::string& path, const StoppingHandler& handler) {
    std::FILE* f = openForReading(path);
    if (f == nullptr) {
        ReadResult result;
        result.failures.push_back(Failure::CannotOpen);
        return result;
    }
    FileSource source(f);
    return readUntilStopped(source, handler);
}

ReadResult readFile(const std::string& path, const RecordHandler& handler) {
    return readFileWhile(path, always(handler));
}

} // namespace dw::datedrecord
