#pragma once
// TIBTracked: what a connection keeps track of, its transactions and queries. Each registers
// itself with the connection when it is made (TIBDatabase::Track) and leaves when it goes; the
// connection calls these as it changes, so that no handle is left pointing into a detached
// database. A disconnect, for example, calls EndStatements on every query (its cursor closed,
// its statement dropped) and then on every transaction (rolled back).

class TIBTransaction;

class TIBTracked {
  public:
    // The connection ends (a disconnect, a drop): cursors and statements are closed,
    // transactions rolled back, on the server.
    virtual void EndStatements() noexcept = 0;
    // The connection was lost: handles are only released, since a call on them would fail.
    virtual void ConnectionGone() noexcept = 0;
    // The connection object itself is going away.
    virtual void DatabaseGone() noexcept = 0;
    // A transaction on the connection commits or rolls back (a query on it closes its cursor
    // first), or goes away (a query on it lets it go).
    virtual void TransactionEnds(const TIBTransaction&) {}
    virtual void TransactionGone(const TIBTransaction&) noexcept {}

  protected:
    ~TIBTracked() = default;
};
