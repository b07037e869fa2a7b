// The residual scan over 5,000 module texts of 50 KB, side by side with a
// bare pass of the same characters through std::search for one pattern.
// The scan reads every token (comments and literals included), so the ratio
// says what telling code from text costs over a plain search; it should
// stay at or under 3.
#include "bench/support/bench_context.h"
#include "compat/compatbatch.h"
#include "compat/residualscan.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace ajustor;

namespace {

// Builds a text of exactly the requested length: a header with the module's number, then one block
// repeated and cut, in the middle of a line if need be.
QString moduleText(int i, int chars) {
    QString s =
        QStringLiteral("create procedure dbo.prc_%1 @loja int, @msg varchar(200) as\r\nbegin\r\n").arg(i);
    // Mixes plain code, a line comment, a block comment and string literals, so the scanner has
    // each kind to tell apart. The word searched for below occurs once per block.
    const QString block =
        QStringLiteral("    -- Confere o saldo do cartão antes da baixa\r\n"
                       "    select c.id_cartao, c.vl_saldo, isnull(t.vl_titulo, 0) as vl_titulo\r\n"
                       "      from dbo.cartao c left join dbo.titulo t on t.id_cartao = c.id_cartao\r\n"
                       "     where c.id_loja = @loja and c.ds_status = 'ABERTO' and t.dt_baixa is null\r\n"
                       "    /* valores em centavos: (vl_saldo * 100) */\r\n"
                       "    if @@rowcount = 0\r\n"
                       "        raiserror ('Não foram encontrados cartões com saldo a receber!!!', 16, 1)\r\n"
                       "    update dbo.cartao set vl_saldo = vl_saldo - 1 where id_loja = @loja\r\n");
    while (s.size() < chars)
        s += block;
    s.truncate(chars);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = 5000;
    const int chars = 50 * 1024;
    // All texts are built before the timing starts, so neither side pays for it.
    QList<ModuleText> modules;
    modules.reserve(count);
    for (int i = 0; i < count; ++i)
        modules.append({QStringLiteral("dbo"), QStringLiteral("prc_%1").arg(i), QStringLiteral("P"),
                        moduleText(i, chars)});
    // Built once outside the timed part; only scan itself is measured.
    const ResidualScanner scanner(compatibilizationBatch());

    // Both counts live outside the lambdas so they can be printed, which also keeps the work from
    // being optimised away.
    qsizetype findings = 0;
    qsizetype hits = 0;
    const char16_t pattern[] = u"raiserror";
    const auto [scanMs, searchMs] = bench::bestOfPairs(
        3, [&] { findings = scanner.scan(modules).size(); },
        [&] {
            // Reset on each call, so the printed number is that of one pass.
            hits = 0;
            for (const ModuleText& m : modules) {
                // utf16() gives the string's 16-bit units, which the cast lets std::search compare
                // directly with the pattern.
                const char16_t* begin = reinterpret_cast<const char16_t*>(m.definition.utf16());
                const char16_t* end = begin + m.definition.size();
                // The 9 is the length of the pattern without its terminating zero. Stepping one
                // unit past the start of a hit keeps the loop from finding the same one again; at
                // the end the loop stops before any step.
                for (const char16_t* at = begin; (at = std::search(at, end, pattern, pattern + 9)) != end;
                     ++at)
                    ++hits;
            }
        });
    std::printf("residual scan, %d modules of %d KB: %.1f ms (%lld findings)\n", count, chars / 1024, scanMs,
                static_cast<long long>(findings));
    std::printf("std::search for one pattern, same text: %.1f ms (%lld hits)\n", searchMs,
                static_cast<long long>(hits));
    std::printf("ratio scan / search: %.2f (should stay at or under 3)\n", scanMs / searchMs);
    return 0;
}
