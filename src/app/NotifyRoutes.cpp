/*
 * Keeps an ordered list of route rows and resolves a sender's control name to the rows whose
 * handlers run. Exact rows match the whole name. Prefix rows match a name split into head and
 * number. Owners add rows with Exact or Prefix and may fill in handlers later with SetHandler.
 * Dispatch looks up the sender's name and calls each matched handler in row order.
 */
#include "app/NotifyRoutes.h"

#include <strings.h>

#include "ui/Control.h"

namespace dravik {

// Rows are only appended, never merged, so Lookup reaches just the first of duplicate exact names.
void RouteTable::Exact(const std::string& name, std::string owner, Handler h, bool caseSensitive) {
    rows_.push_back({name, false, caseSensitive, std::move(owner), std::move(h)});
}

void RouteTable::Prefix(const std::string& prefix, std::string owner, Handler h) {
    rows_.push_back({prefix, true, false, std::move(owner), std::move(h)});
}

// The name is compared exactly and with case, and only the first such row changes; false leaves
// the table as it was.
bool RouteTable::SetHandler(const std::string& name, Handler h) {
    for (auto& r : rows_)
        if (r.name == name) {
            r.handler = std::move(h);
            return true;
        }
    return false;
}

std::vector<RouteTable::Match> RouteTable::Lookup(const std::string& name, bool firstOnly) const {
    std::vector<Match> out;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Route& r = rows_[i];
        if (r.prefix)
            continue;
        const bool same =
            r.caseSensitive ? r.name == name : strcasecmp(r.name.c_str(), name.c_str()) == 0;
        if (same) {
            out.push_back({i, -1});
            break;
        }
    }
    // With firstOnly, an exact hit skips the prefix pass entirely.
    if (firstOnly && !out.empty())
        return out;
    const auto [head, number] = SplitNumberedName(name);
    // A name without a trailing number stops after the exact pass.
    if (number < 0)
        return out;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Route& r = rows_[i];
        if (r.prefix && strcasecmp(r.name.c_str(), head.c_str()) == 0) {
            out.push_back({i, number});
            if (firstOnly)
                break;
        }
    }
    return out;
}

// A null sender matches nothing; rows with an empty handler are skipped but still counted in the
// result.
size_t RouteTable::Dispatch(ui::TNotifyUI& msg, bool firstOnly) const {
    if (!msg.pSender)
        return 0;
    const auto matches = Lookup(msg.pSender->GetName(), firstOnly);
    for (const Match& m : matches)
        if (rows_[m.row].handler)
            rows_[m.row].handler(msg, m.number);
    return matches.size();
}

}  // namespace dravik
