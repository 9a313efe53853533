#include "core/CSV.h"

// The quote rules are looser than RFC 4180 and kept so that existing files load unchanged:
// a quote opens a quoted field only at the very start of the field, a quote closes it only
// when a comma or the end of the row follows, and every other quote counts toward a pair that
// yields one quote character, whether or not the field is quoted. A lone quote thus vanishes.

namespace {

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

std::vector<std::string_view> SplitRows(std::string_view text)
{
    std::vector<std::string_view> rows;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBreak(text[i])) continue;
        if (i > begin) rows.push_back(text.substr(begin, i - begin));
        begin = i + 1;
    }
    return rows;
}

std::vector<std::string> SplitFields(std::string_view row)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool atFieldStart = true;
    int pendingQuotes = 0;

    for (size_t i = 0; i < row.size(); ++i) {
        char c = row[i];
        if (c == '"') {
            if (atFieldStart) {
                quoted = true;
                atFieldStart = false;
                continue;
            }
            bool endsField = i + 1 == row.size() || row[i + 1] == ',';
            if (quoted && endsField) {
                quoted = false;
                continue;
            }
            if (++pendingQuotes == 2) {
                field.push_back('"');
                pendingQuotes = 0;
            }
            continue;
        }
        atFieldStart = false;
        if (c == ',' && !quoted) {
            fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
            pendingQuotes = 0;
            continue;
        }
        field.push_back(c);
    }
    fields.push_back(std::move(field));
    return fields;
}

} // namespace

CSVTable CSV_Split(std::string_view text)
{
    CSVTable table;
    for (std::string_view row : SplitRows(text)) {
        std::vector<std::string> fields = SplitFields(row);
        if (table.rows.empty()) table.columns = fields.size();
        if (fields.size() > table.columns) fields.resize(table.columns);
        table.rows.push_back(std::move(fields));
    }
    return table;
}
