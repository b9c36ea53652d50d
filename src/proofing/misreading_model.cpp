// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/misreading_model.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace vellix {

namespace {

// What an edit costs at characters of quality q: the pen's doubt makes a misreading likely.
double qualityWeight(int q)
{
    switch (q) {
    case 0: return 0.45;
    case 1: return 0.6;
    case 2: return 1.3;
    case 3: return 2.0;
    default: return 2.2;  // typed or checked by the user: almost certainly right
    }
}

bool confident(int q, int threshold)
{
    return q < 0 || q > threshold;
}

int lowest(const std::vector<int>& quality, qsizetype from, qsizetype count)
{
    int q = std::numeric_limits<int>::max();
    bool any = false;
    bool none = false;
    for (qsizetype k = from; k < from + count && k < static_cast<qsizetype>(quality.size()); ++k) {
        if (k < 0)
            continue;
        if (quality[static_cast<size_t>(k)] < 0)
            none = true;
        else {
            q = std::min(q, quality[static_cast<size_t>(k)]);
            any = true;
        }
    }
    Q_UNUSED(none);
    return any ? q : -1;
}

// Pairs of look-alikes, both ways, with the cost of the misreading.
void addBothWays(std::vector<Confusion>& list, const QString& a, const QString& b, double cost)
{
    list.push_back({a, b, cost});
    list.push_back({b, a, cost});
}

} // namespace

MisreadingModel::MisreadingModel()
{
    auto& c = confusions_;
    // Shapes the scanner merges or splits.
    c.push_back({"rn", "m", 0.8});
    c.push_back({"m", "rn", 1.0});
    c.push_back({"ni", "m", 1.2});
    c.push_back({"in", "m", 1.2});
    c.push_back({"nn", "m", 1.3});
    c.push_back({"cl", "d", 0.8});
    c.push_back({"d", "cl", 1.0});
    c.push_back({"li", "h", 0.9});
    c.push_back({"h", "li", 1.1});
    c.push_back({"ii", "ü", 0.8});
    c.push_back({"ü", "ii", 1.1});
    c.push_back({"vv", "w", 0.7});
    c.push_back({"w", "vv", 1.0});
    c.push_back({"ri", "n", 1.2});
    c.push_back({"rn", "n", 1.4});
    c.push_back({"fi", "h", 1.4});
    // Strokes: l, 1, I, |, i.
    const QStringList strokes{"l", "1", "I", "|", "i"};
    for (qsizetype a = 0; a < strokes.size(); ++a)
        for (qsizetype b = a + 1; b < strokes.size(); ++b)
            addBothWays(c, strokes[a], strokes[b], 0.6);
    addBothWays(c, "O", "0", 0.5);
    addBothWays(c, "o", "0", 0.7);
    addBothWays(c, "D", "0", 0.9);
    addBothWays(c, "S", "5", 0.6);
    addBothWays(c, "s", "5", 0.8);
    addBothWays(c, "B", "8", 0.6);
    addBothWays(c, "Z", "2", 0.8);
    addBothWays(c, "z", "2", 0.9);
    addBothWays(c, "G", "6", 0.9);
    addBothWays(c, "g", "9", 0.9);
    addBothWays(c, "g", "q", 0.9);
    addBothWays(c, "e", "c", 0.6);
    addBothWays(c, "c", "o", 0.8);
    addBothWays(c, "e", "o", 0.8);
    addBothWays(c, "a", "o", 0.8);
    addBothWays(c, "a", "e", 1.0);
    addBothWays(c, "n", "u", 0.8);
    addBothWays(c, "n", "h", 0.9);
    addBothWays(c, "h", "b", 0.9);
    addBothWays(c, "f", "t", 0.8);
    addBothWays(c, "i", "j", 0.9);
    addBothWays(c, "v", "y", 1.0);
    addBothWays(c, "u", "v", 1.0);
    addBothWays(c, "r", "n", 1.0);
    addBothWays(c, "r", "t", 1.0);
    addBothWays(c, "E", "F", 0.9);
    addBothWays(c, "C", "G", 0.9);
    addBothWays(c, "O", "Q", 0.9);
    addBothWays(c, "P", "R", 0.9);
    addBothWays(c, "ß", "B", 0.8);
    // Diacritics are small marks the scanner loses or invents.
    const QList<std::pair<QChar, QString>> marks{
        {u'a', "äàáâ"}, {u'o', "öòóô"}, {u'u', "üùúû"}, {u'e', "éèêë"},
        {u'i', "íìîï"}, {u'n', "ñ"}, {u'c', "ç"}, {u'A', "ÄÀÁÂ"}, {u'O', "ÖÓ"},
        {u'U', "ÜÚ"}, {u'E', "ÉÈÊ"}};
    for (const auto& [base, marked] : marks)
        for (QChar m : marked)
            addBothWays(c, QString(base), QString(m), 0.5);
    for (QChar m : QStringLiteral("éèêë"))
        for (QChar n : QStringLiteral("éèêë"))
            if (m != n)
                c.push_back({QString(m), QString(n), 0.6});

    alphabet_ = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüßàâçéèêëîïôùûáíñóú");
}

EditCost MisreadingModel::cost(const QString& s, const std::vector<int>& quality,
                               const QString& t, int threshold) const
{
    const qsizetype n = s.size();
    const qsizetype m = t.size();
    const EditCost unreachable{std::numeric_limits<double>::infinity(), 1 << 20};
    std::vector<EditCost> dp(static_cast<size_t>((n + 1) * (m + 1)), unreachable);
    auto at = [&](qsizetype i, qsizetype j) -> EditCost& {
        return dp[static_cast<size_t>(i * (m + 1) + j)];
    };
    auto relax = [&](qsizetype i, qsizetype j, const EditCost& from, double cost, int q) {
        EditCost next{from.cost + cost * qualityWeight(q),
                      from.confidentEdits + (confident(q, threshold) ? 1 : 0)};
        if (next < at(i, j))
            at(i, j) = next;
    };
    at(0, 0) = EditCost{};
    for (qsizetype i = 0; i <= n; ++i) {
        for (qsizetype j = 0; j <= m; ++j) {
            const EditCost here = at(i, j);
            if (here.cost == std::numeric_limits<double>::infinity())
                continue;
            if (i < n && j < m) {
                const int q = lowest(quality, i, 1);
                if (s[i] == t[j]) {
                    if (here < at(i + 1, j + 1))
                        at(i + 1, j + 1) = here;
                } else if (s[i].toLower() == t[j].toLower()) {
                    relax(i + 1, j + 1, here, kCaseOnly, q);
                } else {
                    relax(i + 1, j + 1, here, kOtherSubstitution, q);
                }
            }
            for (const Confusion& c : confusions_) {
                if (i + c.seen.size() > n || j + c.truth.size() > m)
                    continue;
                if (QStringView(s).mid(i, c.seen.size()) != c.seen ||
                    QStringView(t).mid(j, c.truth.size()) != c.truth)
                    continue;
                relax(i + c.seen.size(), j + c.truth.size(), here, c.cost,
                      lowest(quality, i, c.seen.size()));
            }
            if (i < n) {  // a character the print did not have
                const bool doubled = (i > 0 && s[i - 1] == s[i]) || (i + 1 < n && s[i + 1] == s[i]);
                relax(i + 1, j, here, doubled ? kDoubledCharacter : kExtraCharacter,
                      lowest(quality, i, 1));
            }
            if (j < m)  // a character the scanner lost, between i-1 and i
                relax(i, j + 1, here, kLostCharacter, lowest(quality, i - 1, 2));
        }
    }
    return at(n, m);
}

QStringList MisreadingModel::candidates(const QString& scanned, const std::vector<int>& quality,
                                        int threshold,
                                        const std::function<bool(const QString&)>& accept) const
{
    return search(scanned, quality, threshold, accept, false);
}

bool MisreadingModel::looksMisread(const QString& scanned, const std::vector<int>& quality,
                                   int threshold,
                                   const std::function<bool(const QString&)>& accept) const
{
    return !search(scanned, quality, threshold, accept, true).isEmpty();
}

QStringList MisreadingModel::search(const QString& scanned, const std::vector<int>& quality,
                                    int threshold, const std::function<bool(const QString&)>& accept,
                                    bool anyCandidate) const
{
    struct Variant {
        QString text;
        std::vector<int> quality;
        double cost = 0;  // of the edit that made it, weighted by the quality it touched
    };
    // A dictionary look-up of an odd compound can take a while; the likeliest variants are
    // looked up first and the search ends after a fixed number of look-ups, so that one
    // word never holds up the walk.
    int budget = anyCandidate ? kQuickLookupBudget : kLookupBudget;
    QSet<QString> seen{scanned};
    QStringList found;
    double costLimit = std::numeric_limits<double>::infinity();
    auto consider = [&](Variant&& v, std::vector<Variant>* keep) {
        if (v.text.isEmpty() || seen.contains(v.text) || budget <= 0 || v.cost > costLimit)
            return;
        seen.insert(v.text);
        --budget;
        if (accept(v.text)) {
            found << v.text;
            if (anyCandidate)
                budget = 0;  // one is enough
        }
        if (keep)
            keep->push_back(std::move(v));
    };
    auto isLow = [&](const std::vector<int>& q, qsizetype k) {
        return k >= 0 && k < static_cast<qsizetype>(q.size()) && q[static_cast<size_t>(k)] >= 0 &&
               q[static_cast<size_t>(k)] <= threshold;
    };
    // Replaces count characters at i by text, the new ones rated as the lowest replaced.
    auto replaced = [](const Variant& v, qsizetype i, qsizetype count, const QString& text, double cost) {
        Variant r{v.text, v.quality, v.cost};
        // A lost character put back is rated as its neighbours.
        const qsizetype from = count > 0 ? i : i - 1;
        const qsizetype to = count > 0 ? i + count : i + 1;
        int q = -1;
        for (qsizetype k = std::max<qsizetype>(0, from); k < to && k < r.text.size(); ++k) {
            const int qk = r.quality[static_cast<size_t>(k)];
            if (qk >= 0)
                q = q < 0 ? qk : std::min(q, qk);
        }
        r.cost += cost * qualityWeight(q);
        r.text.replace(i, count, text);
        r.quality.erase(r.quality.begin() + i, r.quality.begin() + i + count);
        r.quality.insert(r.quality.begin() + i, static_cast<size_t>(text.size()), q);
        return r;
    };
    auto expand = [&](const Variant& v, std::vector<Variant>* keep, bool firstStep) {
        const qsizetype n = v.text.size();
        for (qsizetype i = 0; i < n; ++i) {
            for (const Confusion& c : confusions_)
                if (QStringView(v.text).mid(i, c.seen.size()) == c.seen)
                    consider(replaced(v, i, c.seen.size(), c.truth, c.cost), keep);
            // A character too many that is not a doubled one is a misreading a suggestion may
            // undo, but no sign that a word read with confidence was misread.
            const bool doubled = i + 1 < n && v.text[i] == v.text[i + 1];
            if (doubled || (firstStep && !anyCandidate))
                consider(replaced(v, i, 1, QString(), doubled ? kDoubledCharacter : kExtraCharacter), keep);
        }
        if (!firstStep)
            return;
        for (qsizetype i = 0; i <= n; ++i) {
            if (n > 4 && !isLow(v.quality, i - 1) && !isLow(v.quality, i))
                continue;
            for (QChar letter : alphabet_) {
                const bool upper = i == 0 && n > 0 && v.text[0].isUpper();
                consider(replaced(v, i, 0, QString(upper ? letter.toUpper() : letter), kLostCharacter), keep);
            }
        }
    };
    const Variant start{scanned, quality.size() == static_cast<size_t>(scanned.size())
                                     ? quality
                                     : std::vector<int>(static_cast<size_t>(scanned.size()), -1)};
    std::vector<Variant> firstRound;
    // In a short word a character lost or added anywhere makes nearly every word the
    // misreading of some other: when the question is only whether a word looks misread,
    // short words count look-alikes and doubled characters alone.
    expand(start, &firstRound, !anyCandidate || scanned.size() > kShortWord);
    std::stable_sort(firstRound.begin(), firstRound.end(),
                     [](const Variant& a, const Variant& b) { return a.cost < b.cost; });
    // Two misreadings in a word read with confidence are rare: only the likeliest pairs of
    // look-alikes count when the question is whether it looks misread at all.
    if (anyCandidate)
        costLimit = kLikelyPair;
    for (const Variant& v : firstRound)
        expand(v, nullptr, false);
    return found;
}

} // namespace vellix
