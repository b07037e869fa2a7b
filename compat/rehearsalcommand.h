#pragma once
// The rehearsal command without its window: the confirmation (it holds schema
// locks while it runs and changes nothing), the progress window around one
// rehearsal (rehearsalrun.h). Whoever drives it shows the answer.

#include "rehearsedobject.h"

#include <QString>
#include <optional>

namespace ajustor {

/// The confirmation's text (a backslash and "n" break the line, as in every message) and title.
inline constexpr const char* kRehearsalQuestion =
    "A simulação executa toda a compatibilização dentro de uma transação e a desfaz no fim: nada é "
    "alterado no banco de dados.\\n\\nEnquanto ela roda, os objetos envolvidos ficam bloqueados (bloqueios "
    "de esquema) e outros usuários que os usarem terão de esperar.\\n\\nDeseja simular a compatibilização ?";
inline constexpr const char* kRehearsalTitle = "Simulação da compatibilização";

/// Asks, then rehearses with the progress window open. nullopt when the user
/// answered "Não" or the rehearsal failed (its message was shown). batch,
/// when not empty, replaces the rehearsal batch (the tests adapt it).
std::optional<RehearsalResult> rehearseWithConfirmation(const QString& batch = {});

} // namespace ajustor
