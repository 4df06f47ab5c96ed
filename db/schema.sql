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
