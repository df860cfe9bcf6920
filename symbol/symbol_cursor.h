// The reading position in a result string that the symbol model's readers
// share: the result-string operations and the XML form of symbols.
//
// The cursor keeps the position of the next "\v" it has found, so that
// neither separator is searched for twice over the same stretch of text:
// reading a whole list through one cursor takes time linear in its length,
// whichever separator its records use.
#pragma once

#include "CSymbol.h"

#include <cstddef>
#include <string_view>

class CSymbol::ResultCursor {
public:
    static constexpr int kNoPosition = 0x7FFFFFFF;
    static constexpr char kSeparator = '\v';
    static constexpr char kAlternativeSeparator = ';';
    static constexpr char kRecordEnd = '\r';

    ResultCursor(std::string_view text, int start) : pos(start), text_(text) {}

    // The reading position: the start of the next attribute, or kNoPosition.
    int pos;

    // Reads the attribute at `pos` into `dest` (the rule of ReadNextAttribut)
    // and advances `pos` past its separator; without a separator `dest` stays
    // as it is and `pos` becomes kNoPosition.
    void Next(CString& dest) {
        if (pos < 0 || static_cast<std::size_t>(pos) >= text_.size()) {
            pos = kNoPosition;
            return;
        }
        const auto from = static_cast<std::size_t>(pos);
        std::size_t sep = NextSeparatorFrom(from);
        if (sep == std::string_view::npos)
            sep = text_.find(kAlternativeSeparator, from);
        if (sep == std::string_view::npos) {
            pos = kNoPosition;
            return;
        }
        dest = CString(text_.substr(from, sep - from));
        pos = static_cast<int>(sep + 1);
    }

    // Whether `pos` lies inside the text on the "\r" that ends a record.
    bool AtRecordEnd() const {
        return pos >= 0 && static_cast<std::size_t>(pos) < text_.size() &&
               text_[static_cast<std::size_t>(pos)] == kRecordEnd;
    }

    // Moves `pos` behind the next "\r", or to kNoPosition when there is none.
    void SkipToNextRecord() {
        if (pos < 0 || static_cast<std::size_t>(pos) >= text_.size()) {
            pos = kNoPosition;
            return;
        }
        std::size_t end = text_.find(kRecordEnd, static_cast<std::size_t>(pos));
        pos = end == std::string_view::npos ? kNoPosition : static_cast<int>(end + 1);
    }

private:
    // The first "\v" at or after `from`. The last answer stays valid while
    // `from` does not pass it: the text between was searched already, and
    // "no \v" at one position means none at any later one.
    std::size_t NextSeparatorFrom(std::size_t from) {
        if (!known_ || from < searchedFrom_ ||
            (nextSeparator_ != std::string_view::npos && nextSeparator_ < from)) {
            nextSeparator_ = text_.find(kSeparator, from);
            searchedFrom_ = from;
            known_ = true;
        }
        return nextSeparator_;
    }

    std::string_view text_;
    bool known_ = false;
    std::size_t searchedFrom_ = 0;
    std::size_t nextSeparator_ = std::string_view::npos;
};
