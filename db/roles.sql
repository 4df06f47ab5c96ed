/*
  The rights a desktop needs, and no more, as the role TARVELA_CLIENT.

  Run once on the catalogue, as its owner, after schema.sql and
  procedures.sql. Give a desktop's connection user the role
  (grant TARVELA_CLIENT to <user>;) and name the role in its database.ini
  (Role=TARVELA_CLIENT): the server applies a role only to a connection that
  names it.

  Every procedure and exception of the catalogue has its line below: a new
  procedure needs one more "grant execute on procedure ... to TARVELA_CLIENT;"
  line, a new exception a "grant usage on exception ..." line.
*/

create role TARVELA_CLIENT;

commit;

/* Reading: the list, the accounts of the login, the compositions. */
grant select on TMECHANISM to TARVELA_CLIENT;
grant select on TACCOUNT to TARVELA_CLIENT;
grant select on TCOMPOSITION to TARVELA_CLIENT;

/* The change journal: read only. Its triggers write it with rights of their own. */
grant select on TJOURNAL to TARVELA_CLIENT;
grant select on TJOURNAL_SINCE to TARVELA_CLIENT;

/* The administrator's changes of mechanisms and their compositions. */
grant update, insert, delete on TMECHANISM to TARVELA_CLIENT;
grant update, insert, delete on TCOMPOSITION to TARVELA_CLIENT;

/* The catalogue's exceptions, which the procedures and triggers raise. */
grant usage on exception E_STRUCTURE_TOO_DEEP to TARVELA_CLIENT;
grant usage on exception E_COMPOSITION_CYCLE to TARVELA_CLIENT;
grant usage on exception E_JOURNAL_BEFORE_START to TARVELA_CLIENT;
grant usage on exception E_QUANTITY_OVERFLOW to TARVELA_CLIENT;

/* The procedures, one line each. */
grant execute on procedure Raise_Quantity_Overflow to TARVELA_CLIENT;
grant execute on procedure Quantity_Total to TARVELA_CLIENT;
grant execute on procedure GetStructure_AsDirect_T to TARVELA_CLIENT;
grant execute on procedure GetStructure_Paths to TARVELA_CLIENT;
grant execute on procedure GetStructure_AsFull_TG to TARVELA_CLIENT;
grant execute on procedure GetStructure_AsInDirect_TG to TARVELA_CLIENT;
grant execute on procedure GetStructure_AsFull_MTA to TARVELA_CLIENT;
grant execute on procedure GetStatistics_AsRegistered to TARVELA_CLIENT;
grant execute on procedure GetUsage_Paths to TARVELA_CLIENT;
grant execute on procedure GetUsage_AsTree to TARVELA_CLIENT;
grant execute on procedure GetUsage_AsTotals to TARVELA_CLIENT;
grant execute on procedure Journal_OpenGroup to TARVELA_CLIENT;
grant execute on procedure Journal_PrepareAt to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_AsDirect_T to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_Paths to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_AsFull_TG to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_AsInDirect_TG to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_TreeBelow to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_AsFull_MTA to TARVELA_CLIENT;
grant execute on procedure GetStructure_Cycle to TARVELA_CLIENT;
grant execute on procedure GetMechanismAt to TARVELA_CLIENT;
grant execute on procedure GetStructureAt_Cycle to TARVELA_CLIENT;

commit;
