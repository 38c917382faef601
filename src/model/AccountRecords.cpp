#include "model/AccountRecords.h"

QString OrvaneUser::programmeLine() const
{
    QStringList parts;
    for (const auto &part : {program, yearLabel}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

QString BillingSummary::currentPlanName() const
{
    const QString prefix = QStringLiteral("Orvane ");
    for (const auto &entry : plans) {
        if (entry.id == plan) {
            if (entry.name.startsWith(prefix, Qt::CaseInsensitive))
                return entry.name;
            return prefix + entry.name;
        }
    }
    // Capitalise every run between whitespace: first character upper, the rest lower.
    QString capitalised;
    capitalised.reserve(plan.size());
    bool atRunStart = true;
    for (const QChar c : plan) {
        if (c.isSpace()) {
            capitalised += c;
            atRunStart = true;
        } else {
            capitalised += atRunStart ? c.toUpper() : c.toLower();
            atRunStart = false;
        }
    }
    return prefix + capitalised;
}

std::vector<QString> BillingPlan::displayBenefits() const
{
    std::vector<QString> lines;
    lines.reserve(benefits.size());
    for (const auto &line : benefits) {
        if (line.toLower().contains(QStringLiteral("credit")) || line.contains(QStringLiteral("额度"))) {
            lines.push_back(line.contains(QStringLiteral("赠送")) ? QStringLiteral("会员专属赠送额度")
                                                                  : QStringLiteral("Orvane Intelligence 使用额度"));
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}
