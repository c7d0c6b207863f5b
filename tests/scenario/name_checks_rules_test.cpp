// The decisions of _CHECK cases 1 to 6 as a table, without a screen.
#include <gtest/gtest.h>

#include "output/name_checks_rules.h"
#include "runtime/value/cp437.h"

using namespace karteo;

namespace {

constexpr int kEnter = 13, kEsc = 27;

struct Case {
    int nr;
    std::string value;  // UTF-8, converted to CP437
    int key;
    bool exists;        // cases 2, 4: the file is on disk
    CheckVerdict want;
};

CheckVerdict run(const Case& c) {
    std::string v = xb::cp437_from_utf8(c.value);
    int dup = 0;
    static const std::vector<std::string> names = {"NAME      ", "ORT       ", "PLZ       "};
    switch (c.nr) {
        case 1: return group_definition_verdict(v, c.key);
        case 2: return export_name_verdict(v, c.key, c.exists);
        case 3: return mask_verdict(v, c.key);
        case 4: return text_file_verdict(v, c.key, c.exists);
        case 5: return import_field_name_verdict(v, names, 4, dup);
        default: return import_field_type_verdict(v);
    }
}

TEST(NameCheckRules, Cases) {
    const Case cases[] = {
        // case 1: group definition
        {1, "ORT", kEnter, false, CheckVerdict::Index},
        {1, "     ", kEnter, false, CheckVerdict::EmptyCondition},
        {1, "", kEnter, false, CheckVerdict::EmptyCondition},
        {1, "ORT", kEsc, false, CheckVerdict::Refuse},
        // case 2: export name without extension
        {2, "EXPORT      ", kEnter, false, CheckVerdict::Accept},
        {2, "EXP ORT", kEnter, false, CheckVerdict::WrongInput},
        {2, "EXPÖRT", kEnter, false, CheckVerdict::WrongInput},
        {2, "EX.1", kEnter, false, CheckVerdict::Accept},
        {2, "", kEnter, false, CheckVerdict::WrongInput},
        {2, " EXPORT", kEnter, false, CheckVerdict::WrongInput},
        {2, "EXPORT", kEnter, true, CheckVerdict::AskOverwrite},
        {2, "EXP ORT", kEsc, false, CheckVerdict::Accept},
        {2, "A*B", kEnter, false, CheckVerdict::WrongInput},
        // case 3: mask
        {3, "*.TXT", kEnter, false, CheckVerdict::Accept},
        {3, "A?B.*", kEnter, false, CheckVerdict::Accept},
        {3, "*TXT", kEnter, false, CheckVerdict::WrongInput},
        {3, "* .TXT", kEnter, false, CheckVerdict::WrongInput},
        {3, "", kEnter, false, CheckVerdict::WrongInput},
        {3, "*.TX°", kEnter, false, CheckVerdict::WrongInput},
        {3, "*TXT", kEsc, false, CheckVerdict::Accept},
        // case 4: new text file
        {4, "TEXT.TXT    ", kEnter, false, CheckVerdict::Accept},
        {4, "TEXT.TXT", kEnter, true, CheckVerdict::AskOverwrite},
        {4, "TEXT", kEnter, false, CheckVerdict::WrongInput},
        {4, "TE XT.TXT", kEnter, false, CheckVerdict::WrongInput},
        {4, "*.TXT", kEnter, false, CheckVerdict::WrongInput},
        {4, "MÜLLER.TXT", kEnter, false, CheckVerdict::WrongInput},
        {4, "C:TEXT.TXT", kEnter, false, CheckVerdict::WrongInput},
        {4, "TEXT", kEsc, false, CheckVerdict::Accept},
        // case 5: import field name (fields 1..3 named before field 4)
        {5, "1ABC", kEnter, false, CheckVerdict::NeedLetter},
        {5, "\"ABC", kEnter, false, CheckVerdict::NeedLetter},
        {5, "ABC.D", kEnter, false, CheckVerdict::WrongInput},
        {5, "_ABC", kEnter, false, CheckVerdict::Accept},
        {5, "A1_B", kEnter, false, CheckVerdict::Accept},
        {5, "", kEnter, false, CheckVerdict::WrongInput},
        {5, "ORT", kEnter, false, CheckVerdict::Duplicate},
        {5, "STRAßE", kEnter, false, CheckVerdict::WrongInput},
        // case 6: import field type
        {6, "C", kEnter, false, CheckVerdict::Accept},
        {6, "N", kEnter, false, CheckVerdict::Accept},
        {6, "D", kEnter, false, CheckVerdict::TypeList},
        {6, "L", kEnter, false, CheckVerdict::TypeList},
        {6, "", kEnter, false, CheckVerdict::TypeList},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c), c.want) << "case " << c.nr << " '" << c.value << "'";
}

TEST(NameCheckRules, DuplicateNamesTheEarlierField) {
    int dup = 0;
    std::vector<std::string> names = {"NAME", "ORT", "PLZ", "ORT"};
    EXPECT_EQ(import_field_name_verdict("ORT", names, 4, dup), CheckVerdict::Duplicate);
    EXPECT_EQ(dup, 2);
    // Only the fields before the one being defined count.
    EXPECT_EQ(import_field_name_verdict("PLZ", names, 3, dup), CheckVerdict::Accept);
    EXPECT_EQ(dup, 0);
}

TEST(NameCheckRules, RefusedSetsDifferOnlyWhereTheyShould) {
    for (int c = 0; c < 256; ++c) {
        auto u = static_cast<unsigned char>(c);
        bool base = refused_in(NameSet::FileName, u);
        bool letter_digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (c >= 32 && c != '.') EXPECT_EQ(base, !letter_digit) << c;
        EXPECT_EQ(refused_in(NameSet::Mask, u), (c == '*' || c == '?') ? false : base) << c;
        EXPECT_EQ(refused_in(NameSet::FieldName, u), c == '.' ? true : base) << c;
    }
    EXPECT_FALSE(refused_in(NameSet::FileName, '.'));
    EXPECT_TRUE(refused_in(NameSet::FileName, 248));
}

}  // namespace
