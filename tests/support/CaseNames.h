#pragma once
// Test names from the titles of table cases: letters and digits stay, every
// other run of characters becomes one underscore, so that each case keeps the
// same name from run to run and test runners can pick it by that name.

#include <QString>
#include <string>

inline std::string CaseName(const QString& title)
{
    std::string name;
    bool gap = false;
    for (const QChar c : title) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            if (gap && !name.empty())
                name += '_';
            name += char(c.unicode());
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// The generator of INSTANTIATE_TEST_SUITE_P for cases with a title field.
struct TitleName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(QString::fromUtf8(info.param.title));
    }
};
