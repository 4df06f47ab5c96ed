/*
  Removes the rows of the change journal older than a date. Run it as the
  catalogue's owner (or SYSDBA): no other user may delete journal rows.
  Write the first date to keep in place of KEEP_FROM, for example:

    sed 's/KEEP_FROM/2026-06-01/' db/trim-journal.sql |
      isql-fb -user SYSDBA -password ... dbhost:/srv/tarvela/Tarvela.gdb

  Run as it stands, it stops at the conversion of KEEP_FROM and removes
  nothing. A date after now keeps the changes from now on. TJOURNAL_SINCE
  then holds the date kept from: the catalogue's state can be told for any
  moment from that date on, not before it.
*/

set term ^ ;

execute block
as
declare variable Keep_From timestamp;
begin
  Keep_From = minvalue(cast('KEEP_FROM' as timestamp), current_timestamp);
  delete from TJOURNAL where CHANGED_AT < :Keep_From;
  update TJOURNAL_SINCE set SINCE = :Keep_From where SINCE < :Keep_From;
end^

set term ; ^

commit;
