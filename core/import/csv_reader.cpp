#include "core/import/csv_reader.h"

#include <algorithm>

#include "runtime/text/charset.h"

namespace trv::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

CsvReader::CsvReader(std::istream& in, std::size_t chunk)
    : in_(in), chunk_(std::max<std::size_t>(chunk, 1)) {
  (void)has(2);
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

void CsvReader::decodeUtf16(bool atEnd) {
  std::size_t i = 0;
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto b0 = static_cast<unsigned char>(raw_[at]);
    const auto b1 = static_cast<unsigned char>(raw_[at + 1]);
    return encoding_ == Encoding::Utf16BigEndian ? char32_t(b0 << 8 | b1) : char32_t(b1 << 8 | b0);
  };
  while (i + 1 < raw_.size()) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00) {  // a high surrogate: its pair may be in the next chunk
      if (i + 3 >= raw_.size() && !atEnd) break;
      const char32_t low = i + 3 < raw_.size() ? unit(i + 2) : 0;
      if (low >= 0xDC00 && low < 0xE000) {
        text::appendUtf8(text_, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 4;
        continue;
      }
      text::appendUtf8(text_, kReplacement);
    } else {
      text::appendUtf8(text_, u >= 0xDC00 && u < 0xE000 ? kReplacement : u);
    }
    i += 2;
  }
  raw_.erase(0, i);
  if (atEnd && !raw_.empty()) {  // an odd last byte
    text::appendUtf8(text_, kReplacement);
    raw_.clear();
  }
}

bool CsvReader::readMore(std::size_t at) {
  while (at >= text_.size() && in_) {
    const std::size_t had = raw_.size();
    raw_.resize(had + chunk_);
    in_.read(raw_.data() + had, static_cast<std::streamsize>(chunk_));
    raw_.resize(had + static_cast<std::size_t>(in_.gcount()));
    if (encoding_ == Encoding::Unknown) {
      if (raw_.size() < 2 && in_) continue;  // the byte order mark needs two bytes
      // Spreadsheets save "Unicode text" as UTF-16 with its byte order mark.
      encoding_ = Encoding::Bytes;
      if (raw_.compare(0, 2, "\xFF\xFE") == 0) encoding_ = Encoding::Utf16LittleEndian;
      if (raw_.compare(0, 2, "\xFE\xFF") == 0) encoding_ = Encoding::Utf16BigEndian;
      if (encoding_ != Encoding::Bytes) raw_.erase(0, 2);
    }
    if (encoding_ == Encoding::Bytes) {
      text_ += raw_;
      raw_.clear();
    } else {
      decodeUtf16(!in_);
    }
  }
  return at < text_.size();
}

bool CsvReader::atLineEnd(std::size_t at) {
  return has(at) && (text_[at] == '\n' || text_[at] == '\r');
}

std::size_t CsvReader::skipLineEnd(std::size_t at) {
  if (text_[at] == '\r' && has(at + 1) && text_[at + 1] == '\n') ++at;
  ++line_;
  return at + 1;
}

bool CsvReader::next(CsvRecord& record) {
  // What earlier records took is dropped once it is a chunk and at least half of what is held
  // (after a quote that never closed, the rest of the file is): each byte moves a few times at
  // most.
  if (pos_ >= chunk_ && pos_ >= text_.size() - pos_) {
    text_.erase(0, pos_);
    pos_ = 0;
  }
  while (atLineEnd(pos_)) pos_ = skipLineEnd(pos_);
  if (!has(pos_)) return false;
  record.fields.assign(1, std::string());
  record.line = line_;
  record.malformed = false;
  const std::size_t start = pos_;
  const std::uint64_t startLine = line_;
  std::size_t i = pos_;
  bool atFieldStart = true;
  while (has(i) && !atLineEnd(i)) {
    const char c = text_[i];
    if (c == ',') {
      record.fields.emplace_back();
      atFieldStart = true;
      ++i;
      continue;
    }
    if (c == '"' && atFieldStart) {
      std::string& field = record.fields.back();
      ++i;
      for (;;) {
        if (!has(i)) {
          // Never closed: read the first line again as a record of its own.
          pos_ = start;
          line_ = startLine;
          readPlainRecord(record);
          return true;
        }
        if (text_[i] == '"') {
          if (has(i + 1) && text_[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (atLineEnd(i)) {
          const std::size_t after = skipLineEnd(i);
          field.append(text_, i, after - i);
          i = after;
          continue;
        }
        field += text_[i++];
      }
      atFieldStart = false;
      continue;
    }
    record.fields.back() += c;
    atFieldStart = false;
    ++i;
  }
  pos_ = has(i) ? skipLineEnd(i) : i;
  return true;
}

void CsvReader::readPlainRecord(CsvRecord& record) {
  record.fields.assign(1, std::string());
  record.malformed = true;
  std::size_t i = pos_;
  for (; has(i) && !atLineEnd(i); ++i) {
    if (text_[i] == ',')
      record.fields.emplace_back();
    else
      record.fields.back() += text_[i];
  }
  pos_ = has(i) ? skipLineEnd(i) : i;
}

}  // namespace trv::core
