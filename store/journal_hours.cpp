/*
 * Reads the data for the journal's hourly chart in two queries through ReadTable. The first has
 * the database count positionings and refusals per station, day and hour. The second lists the
 * line-lost and line-back events in time order. Kind names are passed as parameters taken from
 * JournalKindName, so the queries match the names the rows were written with.
 */
#include "store/journal_hours.h"

#include "store/ib_query.h"
#include "store/journal.h"
#include "store/table_access.h"

namespace {

// The kinds as parameters: the table's own names (JournalKindName), never written out here.
constexpr std::string_view kHours =
    "select j.station, cast(cast(j.event_time as date) as varchar(10)),"
    " extract(hour from j.event_time),"
    " sum(iif(j.kind = ?, 1, 0)), sum(iif(j.kind = ?, 1, 0))"
    " from journal j where j.event_time >= cast(? as timestamp) and j.event_time < cast(? as"
    " timestamp) and j.kind in (?, ?)"
    " group by j.station, cast(j.event_time as date), extract(hour from j.event_time)";

constexpr std::string_view kLinks =
    "select j.station, cast(j.event_time as varchar(24)), j.kind from journal j"
    " where j.event_time >= cast(? as timestamp) and j.event_time < cast(? as timestamp)"
    " and j.kind in (?, ?) order by j.event_time, j.id";

std::string Name(TJournalKind kind) {
    return std::string(JournalKindName(kind));
}

}  // namespace

TJournalHours ReadJournalHours(TIBQuery& query, const std::string& since, const std::string& until) {
    TJournalHours out;
    const std::string positioned = Name(TJournalKind::kPositioned);
    const std::string refused = Name(TJournalKind::kRefused);
    // Parameters follow the order of the ? markers: the two kinds for the sums, then the range,
    // then the two kinds for the filter; so field 3 counts positionings and field 4 refusals.
    ReadTable(query, kHours, {positioned, refused, since, until, positioned, refused},
              [&](TIBQuery& q) {
                  out.hours.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(),
                                       q.Fields(2).AsInteger(), q.Fields(3).AsInteger(),
                                       q.Fields(4).AsInteger()});
              });
    ReadTable(query, kLinks,
              {since, until, Name(TJournalKind::kLinkLost), Name(TJournalKind::kLinkBack)},
              [&](TIBQuery& q) {
                  out.links.push_back(
                      {q.Fields(0).AsString(), q.Fields(1).AsString(),
                       JournalKindOf(q.Fields(2).AsString()) == TJournalKind::kLinkLost});
              });
    return out;
}
