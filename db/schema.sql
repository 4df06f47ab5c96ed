/*
  Catalogue of mechanisms and their composition.
  Text is stored as Windows-1251 bytes (database character set NONE).
*/

/* Every mechanism of the catalogue. CLASS holds one of the five class words. */
create table TMECHANISM (
  ID    integer not null,
  CLASS char(10) not null,
  NAME  char(80),
  constraint PK_TMECHANISM primary key (ID),
  constraint CK_TMECHANISM_CLASS check (CLASS in ('Прибор', 'Модуль', 'Узел', 'Деталь', 'Материал'))
);

/* The largest identifier at once, for the one proposed for a new mechanism
   (an index serves one direction only). */
create descending index IX_TMECHANISM_ID_DESC on TMECHANISM (ID);

/*
  The accounts of the client. PWORD is OCTETS so that passwords compare
  exactly: OCTETS values are padded with zero bytes, not blanks, so a typed
  password with a trailing blank does not match the stored one.
*/
create table TACCOUNT (
  LOGIN varchar(30) not null,
  PWORD varchar(30) character set octets,
  constraint PK_TACCOUNT primary key (LOGIN)
);

/*
  Bill of materials: MECHANISM_ID is made of QUANTITY pieces (or units) of
  CONSTITUENT_ID. Each pair occurs once. Deleting a mechanism removes the rows
  in which it is the whole and those in which it is a constituent.
  The primary key index (MECHANISM_ID first) serves the look-up of the
  constituents of a mechanism in constituent order.
*/
create table TCOMPOSITION (
  MECHANISM_ID   integer not null,
  CONSTITUENT_ID integer not null,
  QUANTITY       integer not null,
  constraint PK_TCOMPOSITION primary key (MECHANISM_ID, CONSTITUENT_ID),
  constraint FK_TCOMPOSITION_MECHANISM foreign key (MECHANISM_ID)
    references TMECHANISM (ID) on update cascade on delete cascade,
  constraint FK_TCOMPOSITION_CONSTITUENT foreign key (CONSTITUENT_ID)
    references TMECHANISM (ID) on update cascade on delete cascade,
  constraint CK_TCOMPOSITION_QUANTITY check (QUANTITY > 0)
);

/*
  The users of a mechanism in ascending order: the where-used procedures walk
  this index for one constituent without a sort.
*/
create index IX_TCOMPOSITION_USERS on TCOMPOSITION (CONSTITUENT_ID, MECHANISM_ID);

commit;

/*
  No mechanism may contain itself, at any depth: a composition row whose
  constituent already contains the whole (or is the whole) is refused with
  E_COMPOSITION_CYCLE, whose message names both mechanisms. The check walks
  down from the constituent one level per step, each mechanism once however
  many paths lead to it, so its cost is the size of the constituent's
  breakdown, not the number of its paths, and no depth is too deep. A
  constituent without constituents (a part, a material) costs one index probe.
  TCOMPOSITION_WALK holds the mechanisms reached so far, per transaction.
  A row made while the trigger was inactive is not checked afterwards.

  The walk reads the composition as the transaction sees it, and a snapshot
  transaction sees only what was committed when it started: two transactions
  each adding one half of a cycle would each find no cycle. So every
  structural change (a new row, a changed whole or constituent) first writes
  the one row of TCOMPOSITION_GUARD, once per transaction. Structural changes
  of all connections thus come one after another: a transaction whose
  snapshot misses a structural change committed since it started gets an
  update conflict, one that meets a transaction that has changed the
  structure and not yet ended waits for it (and gets the conflict when it
  commits), so the walk of a change that goes through sees every row that
  can ever be committed with it. A client that gets the conflict starts a
  new transaction and tries again.
*/
create exception E_COMPOSITION_CYCLE 'Механизм не может входить в собственный состав';

create global temporary table TCOMPOSITION_WALK (
  ID   integer not null,
  STEP integer not null,
  constraint PK_TCOMPOSITION_WALK primary key (ID)
) on commit delete rows;

create index IX_TCOMPOSITION_WALK_STEP on TCOMPOSITION_WALK (STEP);

/* The one row, and the transaction that last changed the structure. */
create table TCOMPOSITION_GUARD (
  ID             smallint not null,
  TRANSACTION_ID bigint,
  constraint PK_TCOMPOSITION_GUARD primary key (ID),
  constraint CK_TCOMPOSITION_GUARD_ONE check (ID = 1)
);

insert into TCOMPOSITION_GUARD (ID, TRANSACTION_ID) values (1, null);

SET TERM ^ ;

create trigger TCOMPOSITION_CYCLE_GUARD for TCOMPOSITION
active before insert or update position 0
as
declare variable Step integer;
declare variable Found smallint;
declare variable WholeName varchar(80);
declare variable PartName varchar(80);
/* The server hands the message on in its metadata character set: the text
   must say which character set it is in, or its letters cannot be converted. */
declare variable Message varchar(400) character set WIN1251;
begin
  /* A new quantity changes nothing of the structure. */
  if (updating) then
    if (new.MECHANISM_ID = old.MECHANISM_ID and new.CONSTITUENT_ID = old.CONSTITUENT_ID) then
      exit;
  /* Once per transaction: after that, no other structural change can commit before this one ends. */
  update TCOMPOSITION_GUARD set TRANSACTION_ID = current_transaction
    where ID = 1 and TRANSACTION_ID is distinct from current_transaction;
  if (row_count = 0 and not exists (select 1 from TCOMPOSITION_GUARD where ID = 1)) then
    insert into TCOMPOSITION_GUARD (ID, TRANSACTION_ID) values (1, current_transaction);
  Found = 0;
  if (new.MECHANISM_ID = new.CONSTITUENT_ID) then
    Found = 1;
  else if (exists (select 1 from TCOMPOSITION c where c.MECHANISM_ID = new.CONSTITUENT_ID)) then
  begin
    delete from TCOMPOSITION_WALK;
    insert into TCOMPOSITION_WALK (ID, STEP) values (new.CONSTITUENT_ID, 0);
    Step = 0;
    while (Found = 0) do
    begin
      insert into TCOMPOSITION_WALK (ID, STEP)
        select distinct c.CONSTITUENT_ID, :Step + 1
        from TCOMPOSITION_WALK w
        join TCOMPOSITION c on c.MECHANISM_ID = w.ID
        where w.STEP = :Step
          and not exists (select 1 from TCOMPOSITION_WALK v where v.ID = c.CONSTITUENT_ID);
      if (row_count = 0) then
        leave;
      if (exists (select 1 from TCOMPOSITION_WALK v where v.ID = new.MECHANISM_ID)) then
        Found = 1;
      Step = Step + 1;
    end
    delete from TCOMPOSITION_WALK;
  end
  if (Found = 1) then
  begin
    WholeName = coalesce((select trim(NAME) from TMECHANISM where ID = new.MECHANISM_ID), '');
    PartName = coalesce((select trim(NAME) from TMECHANISM where ID = new.CONSTITUENT_ID), '');
    if (new.MECHANISM_ID = new.CONSTITUENT_ID) then
      Message = 'Механизм ' || new.MECHANISM_ID || ' «' || WholeName || '» не может входить в собственный состав';
    else
      Message = 'Механизм ' || new.CONSTITUENT_ID || ' «' || PartName || '» не может входить в состав механизма '
                || new.MECHANISM_ID || ' «' || WholeName || '», так как сам содержит его';
    exception E_COMPOSITION_CYCLE Message;
  end
end^

SET TERM ; ^

/* The trigger reads and writes these whatever the rights of the user whose statement fires it. */
grant select, insert, delete on TCOMPOSITION_WALK to trigger TCOMPOSITION_CYCLE_GUARD;
grant select, insert, update on TCOMPOSITION_GUARD to trigger TCOMPOSITION_CYCLE_GUARD;
grant select on TCOMPOSITION to trigger TCOMPOSITION_CYCLE_GUARD;
grant select on TMECHANISM to trigger TCOMPOSITION_CYCLE_GUARD;

commit;

/*
  The change journal: one row per row inserted, updated or deleted in
  TMECHANISM and TCOMPOSITION, whichever client made the change, written by
  the triggers below in the statement that made it (a statement the database
  refuses leaves no row). Only the triggers may write it: no user or role has
  a right to insert, update or delete its rows, so a desktop cannot forge or
  erase the history; the catalogue's owner trims it with db/trim-journal.sql.

  CHANGE_NO orders the changes (GEN_TJOURNAL); CHANGED_AT is the time of the
  statement, TRANSACTION_NO its transaction. DB_USER is the server's user;
  CLIENT_HOST, CLIENT_ADDRESS, CLIENT_PROCESS and CLIENT_PID are what the
  server knows of the client (nothing for the embedded engine). ACCOUNT and
  GROUP_NO are what the client says: the program sets the session's context
  variables TARVELA_ACCOUNT (the account logged in) and TARVELA_GROUP (the
  command a change belongs to; see Journal_OpenGroup); another client leaves
  them empty.

  TABLE_NAME and KIND (I inserted, U updated, D deleted) say what changed.
  MECHANISM_ID and CONSTITUENT_ID are the row's key after the change (before
  it, for a deletion): for TMECHANISM the ID, for TCOMPOSITION the whole and
  the constituent. OLD_MECHANISM_ID and OLD_CONSTITUENT_ID are the key before
  an update or a deletion; OLD_ and NEW_ values are the row before and after
  (null where the row was not there, and for the other table's columns).
*/
create generator GEN_TJOURNAL;
create generator GEN_TJOURNAL_GROUP;

create table TJOURNAL (
  CHANGE_NO          bigint not null,
  CHANGED_AT         timestamp not null,
  TRANSACTION_NO     bigint not null,
  GROUP_NO           bigint,
  DB_USER            varchar(63),
  ACCOUNT            varchar(30),
  CLIENT_HOST        varchar(255),
  CLIENT_ADDRESS     varchar(255),
  CLIENT_PROCESS     varchar(255),
  CLIENT_PID         integer,
  TABLE_NAME         varchar(31) not null,
  KIND               char(1) not null,
  MECHANISM_ID       integer,
  CONSTITUENT_ID     integer,
  OLD_MECHANISM_ID   integer,
  OLD_CONSTITUENT_ID integer,
  OLD_QUANTITY       integer,
  NEW_QUANTITY       integer,
  OLD_CLASS          char(10),
  NEW_CLASS          char(10),
  OLD_NAME           char(80),
  NEW_NAME           char(80),
  constraint PK_TJOURNAL primary key (CHANGE_NO),
  constraint CK_TJOURNAL_KIND check (KIND in ('I', 'U', 'D'))
);

/* A mechanism's history: its own row and its compositions; where it is a constituent; a command's changes. */
create index IX_TJOURNAL_MECHANISM on TJOURNAL (MECHANISM_ID);
create index IX_TJOURNAL_CONSTITUENT on TJOURNAL (CONSTITUENT_ID);
create index IX_TJOURNAL_GROUP on TJOURNAL (GROUP_NO);
create descending index IX_TJOURNAL_CHANGED_AT on TJOURNAL (CHANGED_AT);

/*
  Since when the journal holds every change: the catalogue's creation, or the
  date up to which it was trimmed. The state of the catalogue can be told for
  any moment from then on.
*/
create table TJOURNAL_SINCE (
  SINCE timestamp not null
);
insert into TJOURNAL_SINCE (SINCE) values (current_timestamp);

commit;

SET TERM ^ ;

/* Opens a change group of the session: later changes carry its number until it is set anew or cleared. */
create procedure Journal_OpenGroup
returns (
  GROUP_NO bigint)
as
begin
  GROUP_NO = gen_id(GEN_TJOURNAL_GROUP, 1);
  rdb$set_context('USER_SESSION', 'TARVELA_GROUP', GROUP_NO);
  suspend;
end^

create trigger TMECHANISM_JOURNAL for TMECHANISM
active after insert or update or delete position 100
as
begin
  if (updating) then
    if (new.ID = old.ID and new.CLASS is not distinct from old.CLASS and new.NAME is not distinct from old.NAME) then
      exit;
  insert into TJOURNAL (CHANGE_NO, CHANGED_AT, TRANSACTION_NO, GROUP_NO, DB_USER, ACCOUNT,
                        CLIENT_HOST, CLIENT_ADDRESS, CLIENT_PROCESS, CLIENT_PID,
                        TABLE_NAME, KIND, MECHANISM_ID, OLD_MECHANISM_ID,
                        OLD_CLASS, NEW_CLASS, OLD_NAME, NEW_NAME)
  values (gen_id(GEN_TJOURNAL, 1), current_timestamp, current_transaction,
          rdb$get_context('USER_SESSION', 'TARVELA_GROUP'), current_user,
          rdb$get_context('USER_SESSION', 'TARVELA_ACCOUNT'),
          rdb$get_context('SYSTEM', 'CLIENT_HOST'), rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'),
          rdb$get_context('SYSTEM', 'CLIENT_PROCESS'), rdb$get_context('SYSTEM', 'CLIENT_PID'),
          'TMECHANISM', iif(inserting, 'I', iif(updating, 'U', 'D')),
          iif(deleting, old.ID, new.ID), iif(inserting, null, old.ID),
          iif(inserting, null, old.CLASS), iif(deleting, null, new.CLASS),
          iif(inserting, null, old.NAME), iif(deleting, null, new.NAME));
end^

create trigger TCOMPOSITION_JOURNAL for TCOMPOSITION
active after insert or update or delete position 100
as
begin
  if (updating) then
    if (new.MECHANISM_ID = old.MECHANISM_ID and new.CONSTITUENT_ID = old.CONSTITUENT_ID
        and new.QUANTITY = old.QUANTITY) then
      exit;
  insert into TJOURNAL (CHANGE_NO, CHANGED_AT, TRANSACTION_NO, GROUP_NO, DB_USER, ACCOUNT,
                        CLIENT_HOST, CLIENT_ADDRESS, CLIENT_PROCESS, CLIENT_PID,
                        TABLE_NAME, KIND, MECHANISM_ID, CONSTITUENT_ID, OLD_MECHANISM_ID, OLD_CONSTITUENT_ID,
                        OLD_QUANTITY, NEW_QUANTITY)
  values (gen_id(GEN_TJOURNAL, 1), current_timestamp, current_transaction,
          rdb$get_context('USER_SESSION', 'TARVELA_GROUP'), current_user,
          rdb$get_context('USER_SESSION', 'TARVELA_ACCOUNT'),
          rdb$get_context('SYSTEM', 'CLIENT_HOST'), rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'),
          rdb$get_context('SYSTEM', 'CLIENT_PROCESS'), rdb$get_context('SYSTEM', 'CLIENT_PID'),
          'TCOMPOSITION', iif(inserting, 'I', iif(updating, 'U', 'D')),
          iif(deleting, old.MECHANISM_ID, new.MECHANISM_ID), iif(deleting, old.CONSTITUENT_ID, new.CONSTITUENT_ID),
          iif(inserting, null, old.MECHANISM_ID), iif(inserting, null, old.CONSTITUENT_ID),
          iif(inserting, null, old.QUANTITY), iif(deleting, null, new.QUANTITY));
end^

SET TERM ; ^

/* The triggers write the journal whatever the rights of the user whose statement fires them. */
grant insert on TJOURNAL to trigger TMECHANISM_JOURNAL;
grant insert on TJOURNAL to trigger TCOMPOSITION_JOURNAL;
grant usage on generator GEN_TJOURNAL to trigger TMECHANISM_JOURNAL;
grant usage on generator GEN_TJOURNAL to trigger TCOMPOSITION_JOURNAL;
grant usage on generator GEN_TJOURNAL_GROUP to procedure Journal_OpenGroup;

commit;
