#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a scratch folder: initdb there,
# a Unix socket in the folder and no network port, a superuser "archive"
# trusted on the socket. Prints the URL the archive tests connect with.
#   tests/postgres-server.sh start DIR
#   tests/postgres-server.sh stop DIR
set -euo pipefail
action="$1"
dir="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -n "$bin" ] || { echo "postgres-server: PostgreSQL is not installed" >&2; exit 1; }
# The server refuses to run as root: it runs as the postgres user then.
as=()
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u postgres --)
  chown postgres "$dir"
fi
case "$action" in
  start)
    "${as[@]}" "$bin/initdb" -D "$dir/data" -A trust -U archive >"$dir/initdb.log" 2>&1
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-k $dir -c listen_addresses='' -c fsync=off" start >/dev/null
    echo "postgresql://archive@/postgres?host=$dir"
    ;;
  stop)
    [ -d "$dir/data" ] && "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    ;;
esac
