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
