# Lays out a Tarvela run folder and names the embedded engine's lock folder.
# Sourced, not run: by the installed launcher (from the shared data folder)
# and by the source tree's scripts, so that both lay the folder out alike.

# The embedded Firebird engine keeps its lock files in /tmp/firebird; a user
# who is not root (and not in the group firebird) needs a lock folder of their
# own, named by the engine's own setting FIREBIRD_LOCK.
tarvela_lock_folder() {
    if [ "$(id -u)" -eq 0 ] || [ -n "${FIREBIRD_LOCK:-}" ]; then
        return 0
    fi
    case " $(id -nG) " in
    *" firebird "*) return 0 ;;
    esac
    local folder="${XDG_RUNTIME_DIR:-/tmp}/tarvela-firebird-$(id -u)"
    mkdir -p -m 700 "$folder"
    # In a shared /tmp the name may already be someone else's folder.
    if [ -L "$folder" ] || [ ! -O "$folder" ]; then
        echo "tarvela: the lock folder $folder belongs to another user" >&2
        return 1
    fi
    export FIREBIRD_LOCK=$folder
}

# tarvela_lay_out RUN_FOLDER SHIPPED_FOLDER SQL_FOLDER CREATEDB
# Lays out RUN_FOLDER, the program's working folder: config.ini, database.ini
# and the account pictures of SHIPPED_FOLDER/profiles are copied only when
# missing, since once laid out they are the user's; database.ini, which holds
# the connection password, is kept readable by its owner only; the demo
# catalogue database/Tarvela.gdb is made with CREATEDB from SQL_FOLDER's
# scripts when it is missing.
tarvela_lay_out() {
    local run=$1 shipped=$2 sql=$3 createdb=$4 file
    # A new folder holds a catalogue and a password: its owner's alone.
    mkdir -p -m 700 "$run"
    mkdir -p "$run/database" "$run/profiles"
    [ -e "$run/config.ini" ] || cp "$shipped/config.ini" "$run/config.ini"
    [ -e "$run/database.ini" ] || install -m 600 "$shipped/database.ini" "$run/database.ini"
    chmod 600 "$run/database.ini"
    for file in "$shipped"/profiles/*; do
        [ -e "$run/profiles/${file##*/}" ] || cp "$file" "$run/profiles/"
    done
    local db=$run/database/Tarvela.gdb
    if [ ! -e "$db" ]; then
        # Made under another name and renamed once complete: a start that
        # fails halfway leaves no half-made catalogue for the next to take.
        rm -f "$db.new"
        "$createdb" "$db.new" "$sql/schema.sql" "$sql/procedures.sql" "$sql/demo.sql"
        mv "$db.new" "$db"
    fi
}
