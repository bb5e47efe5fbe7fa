/*
 * Credits the amount on destruction only before launch; amounts below 1 are dropped without a log
 * line.
 */
#include "economy/PendingReward.h"

#include <string>

#include "platform/engine/Context.h"

void PendingReward::OnDestroy() {
    if (launched_ || amount <= 0 || !credit) return;
    Ctx().log().Info("reward of " + std::to_string(amount) + " cut short before it flew; credited at once");
    credit(amount);
}
