#include "residualscan.h"

#include "data/sqltokens.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Where SSE2 is at hand (every x86-64), runs of words and blanks are read
// sixteen characters at a time.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define AJUSTOR_RESIDUAL_BLOCKS 1
#else
#define AJUSTOR_RESIDUAL_BLOCKS 0
#endif

namespace ajustor {

QString residualTitle(ResidualConstruct construct) {
    switch (construct) {
    case ResidualConstruct::OldRaiserror:
        return QStringLiteral("RAISERROR sem parênteses");
    case ResidualConstruct::OldOuterJoin:
        return QStringLiteral("Junção externa *= ou =*");
    case ResidualConstruct::Compute:
        return QStringLiteral("COMPUTE / COMPUTE BY");
    case ResidualConstruct::FastFirstRow:
        return QStringLiteral("Dica FASTFIRSTROW");
    case ResidualConstruct::DatabaseProperty:
        return QStringLiteral("DATABASEPROPERTY");
    case ResidualConstruct::SpDboption:
        return QStringLiteral("Chamada de sp_dboption");
    case ResidualConstruct::GroupByAll:
        return QStringLiteral("GROUP BY ALL");
    case ResidualConstruct::TextPointerStatement:
        return QStringLiteral("WRITETEXT / UPDATETEXT / READTEXT");
    case ResidualConstruct::RowcountBeforeChange:
        return QStringLiteral("SET ROWCOUNT antes de alteração de dados");
    }
    return {};
}

QString residualAdvice(ResidualConstruct construct) {
    switch (construct) {
    case ResidualConstruct::OldRaiserror:
        return QStringLiteral("Reescreva no formato RAISERROR (mensagem, severidade, estado), por exemplo "
                              "RAISERROR (@msg, 16, 1): a forma com número e texto sem parênteses não é "
                              "aceita a partir do SQL Server 2012.");
    case ResidualConstruct::OldOuterJoin:
        return QStringLiteral("Troque a junção *= ou =* por LEFT OUTER JOIN ou RIGHT OUTER JOIN na cláusula "
                              "FROM, levando a condição para o ON.");
    case ResidualConstruct::Compute:
        return QStringLiteral("Substitua COMPUTE ou COMPUTE BY por uma consulta com GROUP BY e ROLLUP ou por "
                              "uma consulta separada dos totais.");
    case ResidualConstruct::FastFirstRow:
        return QStringLiteral(
            "Substitua a dica de tabela FASTFIRSTROW pela dica de consulta OPTION (FAST 1).");
    case ResidualConstruct::DatabaseProperty:
        return QStringLiteral("Substitua DATABASEPROPERTY por DATABASEPROPERTYEX ou por uma consulta a "
                              "sys.databases.");
    case ResidualConstruct::SpDboption:
        return QStringLiteral("Substitua a chamada de sp_dboption por ALTER DATABASE ... SET com a opção "
                              "correspondente.");
    case ResidualConstruct::GroupByAll:
        return QStringLiteral("Reescreva GROUP BY ALL como GROUP BY comum e traga os grupos sem linhas por "
                              "uma junção externa.");
    case ResidualConstruct::TextPointerStatement:
        return QStringLiteral(
            "Converta a coluna text, ntext ou image para varchar(max), nvarchar(max) ou "
            "varbinary(max) e troque WRITETEXT, UPDATETEXT e READTEXT por UPDATE com .WRITE "
            "e por SUBSTRING.");
    case ResidualConstruct::RowcountBeforeChange:
        return QStringLiteral("Use TOP (n) no INSERT, UPDATE, DELETE ou MERGE em vez de SET ROWCOUNT, que "
                              "deixará de limitar as alterações de dados.");
    }
    return {};
}

namespace {

bool isFiller(SqlTokenKind k) {
    return k == SqlTokenKind::Blank || k == SqlTokenKind::Comment;
}

bool sameWord(QStringView word, QLatin1StringView keyword) {
    return word.size() == keyword.size() && word.compare(keyword, Qt::CaseInsensitive) == 0;
}

// The value of a string expression of the batch made of literals, char(n)
// and "+", given as the tokens [from, to).
QString evaluateConcatenation(const QString& text, const QList<SqlToken>& tokens, int from, int to) {
    QString out;
    for (int i = from; i < to; ++i) {
        const SqlToken& t = tokens[i];
        const QStringView v = tokenText(text, t);
        if (t.kind == SqlTokenKind::Literal) {
            const qsizetype open = v.indexOf(QLatin1Char('\''));
            QString body = v.mid(open + 1, v.size() - open - 2).toString();
            out += body.replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (t.kind == SqlTokenKind::Word && sameWord(v, QLatin1StringView("char"))) {
            // char ( n )
            int j = i + 1;
            while (j < to && tokens[j].kind != SqlTokenKind::Word)
                ++j;
            if (j < to)
                out += QChar(tokenText(text, tokens[j]).toInt());
            while (j < to && tokenText(text, tokens[j]) != QLatin1String(")"))
                ++j;
            i = j;
        }
    }
    return out;
}

// Reads the rows "replace(@newdefinition, old, new)" of the batch into the
// trigger and procedure tables.
void readReplacementTables(const QString& batch, QStringList& triggers, QStringList& procedures) {
    const QList<SqlToken> tokens = tokenizeSql(batch);
    QStringList* table = nullptr;
    QList<int> code;             // indices of the tokens that are not blanks or comments
    QList<QStringList*> tableAt; // the table a comment before each of them named
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.kind == SqlTokenKind::Comment) {
            const QStringView v = tokenText(batch, t);
            if (v.contains(QLatin1String("Trigger replacements")))
                table = &triggers;
            else if (v.contains(QLatin1String("Procedure replacements")))
                table = &procedures;
        }
        if (!isFiller(t.kind)) {
            code.append(i);
            tableAt.append(table);
        }
    }
    for (int c = 0; c + 3 < code.size(); ++c) {
        const auto text = [&](int k) { return tokenText(batch, tokens[code[k]]); };
        if (!sameWord(text(c), QLatin1StringView("replace")) || text(c + 1) != QLatin1String("(") ||
            text(c + 2).compare(QLatin1String("@newdefinition"), Qt::CaseInsensitive) != 0 ||
            text(c + 3) != QLatin1String(","))
            continue;
        const int depth = tokens[code[c + 1]].depth + 1;
        int end = c + 4;
        while (end < code.size() && !(tokens[code[end]].depth == depth && text(end) == QLatin1String(",")))
            ++end;
        if (end >= code.size())
            break;
        QStringList* target = tableAt[c];
        // Rows before either comment belong to no table of ours.
        if (target)
            target->append(evaluateConcatenation(batch, tokens, code[c + 4], code[end]));
        c = end;
    }
}

// The words the scan acts on.
enum class Keyword : unsigned char {
    None,
    Clause, ///< a keyword that starts another clause or statement
    Where,  ///< WHERE or HAVING
    By,
    All,
    Set,
    Rowcount,
    Group,
    Compute,
    Raiserror,
    Update,
    Change, ///< INSERT, DELETE, MERGE
    FastFirstRow,
    DatabaseProperty,
    SpDboption,
    TextPointer,
};

struct KeywordEntry {
    const char* upper;
    Keyword keyword;
};

// Every keyword by its length and first letter; most words of a module
// are none of them and are turned down by one look-up in a bit set.
struct KeywordIndex {
    std::array<std::array<std::vector<KeywordEntry>, 26>, 17> entries;
    std::array<std::uint32_t, 17> firstLetters{}; ///< per length, a bit per first letter of a keyword
};

const KeywordIndex& keywordIndex() {
    static const KeywordIndex index = [] {
        KeywordIndex t;
        const KeywordEntry all[] = {
            {"BY", Keyword::By},
            {"IF", Keyword::Clause},
            {"SET", Keyword::Set},
            {"ALL", Keyword::All},
            {"END", Keyword::Clause},
            {"FROM", Keyword::Clause},
            {"EXEC", Keyword::Clause},
            {"WHERE", Keyword::Where},
            {"GROUP", Keyword::Group},
            {"ORDER", Keyword::Clause},
            {"BEGIN", Keyword::Clause},
            {"WHILE", Keyword::Clause},
            {"MERGE", Keyword::Change},
            {"HAVING", Keyword::Where},
            {"SELECT", Keyword::Clause},
            {"UPDATE", Keyword::Update},
            {"INSERT", Keyword::Change},
            {"DELETE", Keyword::Change},
            {"RETURN", Keyword::Clause},
            {"VALUES", Keyword::Clause},
            {"COMPUTE", Keyword::Compute},
            {"DECLARE", Keyword::Clause},
            {"EXECUTE", Keyword::Clause},
            {"ROWCOUNT", Keyword::Rowcount},
            {"READTEXT", Keyword::TextPointer},
            {"RAISERROR", Keyword::Raiserror},
            {"WRITETEXT", Keyword::TextPointer},
            {"UPDATETEXT", Keyword::TextPointer},
            {"SP_DBOPTION", Keyword::SpDboption},
            {"FASTFIRSTROW", Keyword::FastFirstRow},
            {"DATABASEPROPERTY", Keyword::DatabaseProperty},
        };
        for (const KeywordEntry& e : all) {
            const size_t size = std::strlen(e.upper);
            const size_t first = size_t(e.upper[0] - 'A');
            t.entries[size][first].push_back(e);
            t.firstLetters[size] |= 1u << first;
        }
        return t;
    }();
    return index;
}

char16_t upperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

Keyword matchKeyword(const std::vector<KeywordEntry>& candidates, const char16_t* word, qsizetype size) {
    for (const KeywordEntry& e : candidates) {
        qsizetype i = 1;
        while (i < size && upperAscii(word[i]) == char16_t(e.upper[i]))
            ++i;
        if (i == size)
            return e.keyword;
    }
    return Keyword::None;
}

// word holds ASCII word characters only.
inline Keyword classify(const KeywordIndex& index, const char16_t* word, qsizetype size) {
    if (size < 2 || size > 16)
        return Keyword::None;
    const unsigned first = unsigned(word[0] | 0x20) - u'a';
    if (first >= 26 || !(index.firstLetters[size_t(size)] >> first & 1u))
        return Keyword::None;
    return matchKeyword(index.entries[size_t(size)][first], word, size);
}

// The character classes of ASCII for the scan's own reading.
enum CharClass : unsigned char { SymbolChar, BlankChar, WordChar, OpeningChar };

const std::array<unsigned char, 128>& charClasses() {
    static const auto table = [] {
        std::array<unsigned char, 128> t{};
        for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\0', u'\f', u'\v'})
            t[c] = BlankChar;
        for (int c = 0; c < 128; ++c)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '@' || c == '#' || c == '$')
                t[size_t(c)] = WordChar;
        // What may open a literal, a quoted name or a comment (N'...' is
        // told from a word where the word begins).
        for (char16_t c : {u'\'', u'[', u'"', u'-', u'/'})
            t[c] = OpeningChar;
        return t;
    }();
    return table;
}

#if AJUSTOR_RESIDUAL_BLOCKS
constexpr qsizetype kBlock = 16;

// Per character of a block, a bit: ASCII word characters, and the
// characters that step() reads.
struct BlockMasks {
    std::uint32_t word;
    std::uint32_t stop;
};

// The masks of the block at p; a join character right before it makes one
// at its start a join's second.
BlockMasks blockMasks(const char16_t* p, bool joinCharacterBefore) {
    // Packed with signed saturation, characters outside ASCII become the
    // bytes 0x7f and 0x80, both stops (a real DEL is read by step()).
    const __m128i b = _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
    // x <= limit, unsigned
    const auto atMost = [](__m128i x, char limit) {
        return _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(limit)), _mm_set1_epi8(limit));
    };
    const __m128i letter = atMost(_mm_sub_epi8(_mm_or_si128(b, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
    const __m128i digit = atMost(_mm_sub_epi8(b, _mm_set1_epi8('0')), 9);
    const __m128i word =
        _mm_or_si128(_mm_or_si128(letter, digit),
                     _mm_or_si128(_mm_or_si128(is('_'), is('@')), _mm_or_si128(is('#'), is('$'))));
    const __m128i opening =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(is('\''), is('[')), _mm_or_si128(is('"'), is('-'))),
                     _mm_or_si128(_mm_or_si128(is('/'), _mm_or_si128(is(char(0x7f)), is(char(0x80)))),
                                  _mm_or_si128(is('('), is(')'))));
    const auto join = std::uint32_t(_mm_movemask_epi8(_mm_or_si128(is('*'), is('='))));
    const std::uint32_t afterJoin = join & ((join << 1) | (joinCharacterBefore ? 1u : 0u));
    return {std::uint32_t(_mm_movemask_epi8(word)), std::uint32_t(_mm_movemask_epi8(opening)) | afterJoin};
}
#endif

// One pass over a module's tokens; findings are gathered with the position
// of their first character and turned into lines afterwards. Blanks, ASCII
// words and symbols are read here directly; everything else (literals,
// quoted names, comments, words with other letters) by the tokenizer.
class ModuleScan {
public:
    ModuleScan(const ModuleText& module, const QStringList* patterns)
        : m_(module), text_(reinterpret_cast<const char16_t*>(module.definition.utf16())),
          patterns_(patterns) {}

    QList<ResidualFinding> run() {
        const qsizetype n = m_.definition.size();
        qsizetype at = 0;
        while (at < n) {
#if AJUSTOR_RESIDUAL_BLOCKS
            if (pending_ == Pending::None && n - at >= kBlock) {
                at = block(at);
                continue;
            }
#endif
            at = step(at);
        }
        finish();
        return lines();
    }

private:
    unsigned char classOf(char16_t c) const {
        return c < 128 ? classes_[c] : (unsigned char)(OpeningChar);
    }

    // Reads the token at at; returns its end.
    qsizetype step(qsizetype at) {
        const QString& text = m_.definition;
        const char16_t* s = text_;
        const qsizetype n = text.size();
        const unsigned char cls = classOf(s[at]);
        qsizetype end = at + 1;
        if (cls == BlankChar) {
            while (end < n && classOf(s[end]) == BlankChar)
                ++end;
        } else if (cls == WordChar && !((s[at] == u'N' || s[at] == u'n') && end < n && s[end] == u'\'')) {
            while (end < n && classOf(s[end]) == WordChar)
                ++end;
            if (end < n && s[end] >= 128) {
                end = sqlTokenEnd(text, at); // a word that goes on with other letters
                plainToken(SqlTokenKind::Word, at, end, Keyword::None);
            } else {
                plainToken(SqlTokenKind::Word, at, end, classify(keywords_, s + at, end - at));
            }
        } else if (cls == SymbolChar) {
            plainToken(SqlTokenKind::Symbol, at, end, Keyword::None);
        } else {
            SqlTokenKind kind = SqlTokenKind::Symbol;
            end = sqlTokenEnd(text, at, &kind);
            if (!isFiller(kind))
                plainToken(kind, at, end,
                           kind == SqlTokenKind::Word && end - at <= 16
                               ? classify(keywords_, s + at, end - at)
                               : Keyword::None);
        }
        return end;
    }

#if AJUSTOR_RESIDUAL_BLOCKS
    // The tokens of the kBlock characters from at (where no token is under
    // way but blanks) while no construct is pending. Words are found by
    // their mask, blanks and most symbols change nothing; at a quote,
    // bracket, parenthesis, "-", "/", a character outside ASCII or the second
    // character of a join, step() reads the token. Returns where the reading
    // goes on: at the block's end or the end of a token that goes past it,
    // or after a keyword that leaves a construct pending.
    qsizetype block(qsizetype at) {
        const char16_t* s = text_;
        const BlockMasks m = blockMasks(s + at, at > 0 && (s[at - 1] == u'*' || s[at - 1] == u'='));
        const qsizetype blockEnd = at + kBlock;
        // Words of one character are no keywords: only those of two or more,
        // or the one at the end that may go on.
        const std::uint32_t last = 1u << (kBlock - 1);
        std::uint32_t events = (m.word & ~(m.word << 1) & ((m.word >> 1) | last)) | m.stop;
        while (events) {
            const unsigned pos = unsigned(std::countr_zero(events));
            const qsizetype start = at + pos;
            qsizetype end;
            if (m.stop >> pos & 1u) {
                if (s[start] == u'(' || s[start] == u')') {
                    parenthesis(s[start]);
                    end = start + 1;
                } else {
                    end = step(start);
                }
            } else {
                end = start + std::countr_zero(~(m.word >> pos));
                const qsizetype n = m_.definition.size();
                if (end == blockEnd) // the word goes on past the block
                    while (end < n && classOf(s[end]) == WordChar)
                        ++end;
                if (end < n && s[end] >= 128) {
                    end = sqlTokenEnd(m_.definition, start); // a word that goes on with other letters
                } else if (const Keyword k = classify(keywords_, s + start, end - start);
                           k != Keyword::None) {
                    lastEnd_ = end; // as token() does with nothing pending
                    word(k, start, end);
                    if (pending_ != Pending::None)
                        return end;
                }
            }
            if (end >= blockEnd)
                return end;
            events &= ~0u << (end - at); // the events of the characters after the token
        }
        return blockEnd;
    }
#endif

    enum class Pending { None, Raiserror, Group, GroupBy, Compute, Set, SetRowcount, Update };

    struct Hit {
        qsizetype start;
        qsizetype end;
        ResidualConstruct construct;
    };

    QStringView view(qsizetype start, qsizetype end) const {
        return QStringView(m_.definition).mid(start, end - start);
    }

    void add(qsizetype start, qsizetype end, ResidualConstruct c) {
        hits_.push_back({start, end, c});
    }

    // What a pending construct does with the next token; true when the token
    // is used up.
    bool resolvePending(qsizetype end, QStringView v, Keyword k) {
        const Pending p = pending_;
        pending_ = Pending::None;
        switch (p) {
        case Pending::None:
            return false;
        case Pending::Raiserror:
            if (pendingCount_ == 0 && v == QLatin1String("("))
                return false;
            if (++pendingCount_ < 2) {
                pending_ = Pending::Raiserror;
                return true;
            }
            addRaiserror(end);
            return true;
        case Pending::Group:
            if (k == Keyword::By) {
                pending_ = Pending::GroupBy;
                return true;
            }
            return false;
        case Pending::GroupBy:
            if (k == Keyword::All) {
                add(pendingStart_, end, ResidualConstruct::GroupByAll);
                return true;
            }
            return false;
        case Pending::Compute:
            if (k == Keyword::By) {
                add(pendingStart_, end, ResidualConstruct::Compute);
                return true;
            }
            add(pendingStart_, pendingEnd_, ResidualConstruct::Compute);
            return false;
        case Pending::Set:
            if (k == Keyword::Rowcount) {
                pending_ = Pending::SetRowcount;
                return true;
            }
            return false;
        case Pending::SetRowcount:
            if (v == QLatin1String("0"))
                rowcountStart_ = -1;
            else {
                rowcountStart_ = pendingStart_;
                rowcountEnd_ = end;
            }
            return true;
        case Pending::Update:
            // UPDATE(column) in a trigger asks whether a column changed.
            if (v != QLatin1String("("))
                dataChange();
            return false;
        }
        return false;
    }

    void addRaiserror(qsizetype end) {
        if (patterns_) {
            const QStringView rest = QStringView(m_.definition).mid(pendingStart_);
            for (const QString& p : *patterns_)
                if (rest.startsWith(p, Qt::CaseInsensitive))
                    return;
        }
        add(pendingStart_, end, ResidualConstruct::OldRaiserror);
    }

    void dataChange() {
        if (rowcountStart_ < 0)
            return;
        add(rowcountStart_, rowcountEnd_, ResidualConstruct::RowcountBeforeChange);
        rowcountStart_ = -1;
    }

    // A token that no pending construct waits for does nothing unless it is
    // a keyword, a parenthesis or a "*" or "=" (of a join).
    void plainToken(SqlTokenKind kind, qsizetype start, qsizetype end, Keyword k) {
        if (pending_ == Pending::None && k == Keyword::None) {
            if (kind != SqlTokenKind::Symbol)
                return;
            const char16_t c = text_[start];
            if (c != u'(' && c != u')' && c != u'*' && c != u'=')
                return;
        }
        token(kind, start, end, k);
    }

    void token(SqlTokenKind kind, qsizetype start, qsizetype end, Keyword k) {
        const QStringView v = view(start, end);
        lastEnd_ = end;
        if (pending_ != Pending::None && resolvePending(end, v, k))
            return;
        if (kind == SqlTokenKind::Symbol)
            symbol(v.front(), start, end);
        else if (k != Keyword::None)
            word(k, start, end);
    }

    void symbol(QChar c, qsizetype start, qsizetype end) {
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            parenthesis(c.unicode());
            return;
        }
        // A "*" or "=" just before is the symbol token before this one: no
        // other token ends with one. "*=*" is one join.
        const char16_t previous = start > 0 && start != joinEnd_ ? text_[start - 1] : u'\0';
        const bool join =
            (c == QLatin1Char('=') && previous == u'*') || (c == QLatin1Char('*') && previous == u'=');
        if (join && clause_[size_t(depth_)]) {
            add(start - 1, end, ResidualConstruct::OldOuterJoin);
            joinEnd_ = end;
        }
    }

    void parenthesis(char16_t c) {
        if (c == u'(') {
            // A parenthesis of a condition is still the condition; a
            // subquery's SELECT ends that inside it.
            const bool inWhere = clause_[size_t(depth_)];
            depth_ = std::min(depth_ + 1, int(clause_.size()) - 1);
            clause_[size_t(depth_)] = inWhere;
        } else {
            depth_ = std::max(depth_ - 1, 0);
        }
    }

    void word(Keyword k, qsizetype start, qsizetype end) {
        bool& inWhere = clause_[size_t(depth_)];
        const auto begin = [&](Pending p) {
            inWhere = false;
            pending_ = p;
            pendingStart_ = start;
            pendingEnd_ = end;
            pendingCount_ = 0;
        };
        switch (k) {
        case Keyword::None:
        case Keyword::By:
        case Keyword::All:
        case Keyword::Rowcount:
            break;
        case Keyword::Where:
            inWhere = true;
            break;
        case Keyword::Clause:
            inWhere = false;
            break;
        case Keyword::Raiserror:
            begin(Pending::Raiserror);
            break;
        case Keyword::Group:
            begin(Pending::Group);
            break;
        case Keyword::Compute:
            begin(Pending::Compute);
            break;
        case Keyword::Set:
            begin(Pending::Set);
            break;
        case Keyword::Update:
            begin(Pending::Update);
            break;
        case Keyword::Change:
            inWhere = false;
            dataChange();
            break;
        case Keyword::FastFirstRow:
            add(start, end, ResidualConstruct::FastFirstRow);
            break;
        case Keyword::DatabaseProperty:
            add(start, end, ResidualConstruct::DatabaseProperty);
            break;
        case Keyword::SpDboption:
            add(start, end, ResidualConstruct::SpDboption);
            break;
        case Keyword::TextPointer:
            add(start, end, ResidualConstruct::TextPointerStatement);
            break;
        }
    }

    void finish() {
        if (pending_ == Pending::Raiserror)
            addRaiserror(pendingCount_ > 0 ? lastEnd_ : pendingEnd_);
        else if (pending_ == Pending::Compute)
            add(pendingStart_, pendingEnd_, ResidualConstruct::Compute);
        pending_ = Pending::None;
    }

    QList<ResidualFinding> lines() {
        std::stable_sort(hits_.begin(), hits_.end(),
                         [](const Hit& a, const Hit& b) { return a.start < b.start; });
        QList<ResidualFinding> out;
        out.reserve(qsizetype(hits_.size()));
        const QString& text = m_.definition;
        qsizetype counted = 0;
        int line = 1;
        for (const Hit& h : hits_) {
            line += int(QStringView(text).mid(counted, h.start - counted).count(QLatin1Char('\n')));
            counted = h.start;
            out.append({m_.schema, m_.name, m_.type, line, text.mid(h.start, h.end - h.start), h.construct});
        }
        return out;
    }

    const ModuleText& m_;
    const char16_t* text_;
    const KeywordIndex& keywords_ = keywordIndex();
    const std::array<unsigned char, 128>& classes_ = charClasses();
    const QStringList* patterns_;
    std::vector<Hit> hits_;
    std::array<bool, 64> clause_{}; // per parenthesis depth: inside WHERE or HAVING
    int depth_ = 0;
    Pending pending_ = Pending::None;
    qsizetype pendingStart_ = 0;
    qsizetype pendingEnd_ = 0;
    int pendingCount_ = 0;
    qsizetype rowcountStart_ = -1;
    qsizetype rowcountEnd_ = 0;
    qsizetype lastEnd_ = 0;  ///< the end of the last token looked at while a construct was pending
    qsizetype joinEnd_ = -1; ///< the end of the last join found
};

} // namespace

ResidualScanner::ResidualScanner(const QString& batch) {
    readReplacementTables(batch, triggerPatterns_, procedurePatterns_);
}

QList<ResidualFinding> ResidualScanner::scan(const ModuleText& module) const {
    const QString type = module.type.trimmed();
    const QStringList* patterns = type == QLatin1String("TR")  ? &triggerPatterns_
                                  : type == QLatin1String("P") ? &procedurePatterns_
                                                               : nullptr;
    return ModuleScan(module, patterns).run();
}

QList<ResidualFinding> ResidualScanner::scan(const QList<ModuleText>& modules) const {
    QList<ResidualFinding> out;
    for (const ModuleText& m : modules)
        out += scan(m);
    return out;
}

} // namespace ajustor
