#include "store/journal_hours.h"

#include "store/ib_query.h"
#include "store/table_access.h"

namespace {

constexpr std::string_view kHours =
    "select j.station, cast(cast(j.event_time as date) as varchar(10)),"
    " extract(hour from j.event_time),"
    " sum(iif(j.kind = 'positioned', 1, 0)), sum(iif(j.kind = 'refused', 1, 0))"
    " from journal j where j.event_time >= cast(? as timestamp) and j.event_time < cast(? as"
    " timestamp) and j.kind in ('positioned', 'refused')"
    " group by j.station, cast(j.event_time as date), extract(hour from j.event_time)";

constexpr std::string_view kLinks =
    "select j.station, cast(j.event_time as varchar(24)), j.kind from journal j"
    " where j.event_time >= cast(? as timestamp) and j.event_time < cast(? as timestamp)"
    " and j.kind in ('link lost', 'link back') order by j.event_time, j.id";

}  // namespace

TJournalHours ReadJournalHours(TIBQuery& query, const std::string& since, const std::string& until) {
    TJournalHours out;
    ReadTable(query, kHours, {since, until}, [&](TIBQuery& q) {
        out.hours.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(),
                             q.Fields(3).AsInteger(), q.Fields(4).AsInteger()});
    });
    ReadTable(query, kLinks, {since, until}, [&](TIBQuery& q) {
        out.links.push_back(
            {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString() == "link lost"});
    });
    return out;
}
