/*
  Selectable procedures of the catalogue.

  IsTillMaterials: F stops at parts (parts are not broken down and materials
  are left out); any other value, null included, goes down to materials.
  IsFollowMultiply: F gives each row the quantity of its own composition row;
  any other value, null included, the product of the quantities along the
  path. A null mechanism identifier gives no rows.
  Class words are compared trimmed, since CLASS is fixed-length text.
  A quantity that leaves the 32-bit range fails with a numeric overflow
  instead of giving a wrong number.
*/

/* A cycle in the composition, or a breakdown deeper than the nesting limit of the server. */
create exception E_STRUCTURE_TOO_DEEP 'Состав механизма содержит цикл или слишком глубок';

SET TERM ^ ;

/* The direct constituents of the mechanism with their own quantities. */
create procedure GetStructure_AsDirect_T (
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY integer)
as
declare variable ToParts smallint;
begin
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
      from TCOMPOSITION c
      join TMECHANISM m on m.ID = c.CONSTITUENT_ID
      where c.MECHANISM_ID = :Mechanism_ID
      order by c.MECHANISM_ID, c.CONSTITUENT_ID
      into :ID, :CLASS, :NAME, :QUANTITY
  do
    if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
      suspend;
end^

/*
  The totals of a breakdown: every constituent at every level, once per
  identifier, with the sum over all paths from the mechanism of the product
  of the quantities along the path. With ToParts = 1 parts and materials are
  not broken down. The recursive query yields one row per path, each from
  the row of its parent path, so the cost is linear in the number of paths;
  the sum is taken per identifier afterwards. The full and the end
  composition both read their rows from here, so they always agree on the
  breakdown.
*/
create procedure GetStructure_PathTotals (
  Mechanism_ID integer,
  ToParts smallint)
returns (
  ID integer,
  TOTAL bigint)
as
begin
  for with recursive Paths (ID, CLASS, QUANTITY) as (
        select c.CONSTITUENT_ID, m.CLASS, cast(c.QUANTITY as bigint)
        from TCOMPOSITION c
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where c.MECHANISM_ID = :Mechanism_ID
        union all
        select c.CONSTITUENT_ID, m.CLASS, p.QUANTITY * c.QUANTITY
        from Paths p
        join TCOMPOSITION c on c.MECHANISM_ID = p.ID
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where :ToParts = 0 or trim(p.CLASS) not in ('Деталь', 'Материал'))
      select ID, sum(QUANTITY) from Paths group by ID
      into :ID, :TOTAL
  do
    suspend;
  /* A cycle or a breakdown deeper than the recursion limit. */
  when gdscode req_max_clones_exceeded do
    exception E_STRUCTURE_TOO_DEEP;
end^

/*
  Every constituent at every level, once per identifier, with its total
  quantity. Materials are filtered out at the end rather than inside the
  recursion, which keeps the join on the index of TCOMPOSITION (a condition
  on the joined TMECHANISM makes the optimizer scan that table for every
  path).
*/
create procedure GetStructure_AsFull_TG (
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY integer)
as
declare variable ToParts smallint;
begin
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, m.CLASS, m.NAME, t.TOTAL
      from GetStructure_PathTotals(:Mechanism_ID, :ToParts) t
      join TMECHANISM m on m.ID = t.ID
      where :ToParts = 0 or trim(m.CLASS) <> 'Материал'
      order by t.ID
      into :ID, :CLASS, :NAME, :QUANTITY
  do
    suspend;
end^

/*
  End composition: the same breakdown as GetStructure_AsFull_TG, only the
  constituents that are not broken down further in the mode (leaves), with
  their quantities summed over all paths.
*/
create procedure GetStructure_AsInDirect_TG (
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY integer)
as
declare variable ToParts smallint;
begin
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, m.CLASS, m.NAME, t.TOTAL
      from GetStructure_PathTotals(:Mechanism_ID, :ToParts) t
      join TMECHANISM m on m.ID = t.ID
      where (:ToParts = 0
             and not exists (select 1 from TCOMPOSITION c where c.MECHANISM_ID = t.ID))
         or (:ToParts = 1
             and (trim(m.CLASS) = 'Деталь'
                  or (trim(m.CLASS) <> 'Материал'
                      and not exists (
                            select 1
                            from TCOMPOSITION c
                            where c.MECHANISM_ID = t.ID
                              and (select trim(k.CLASS) from TMECHANISM k where k.ID = c.CONSTITUENT_ID) <> 'Материал'))))
      order by t.ID
      into :ID, :CLASS, :NAME, :QUANTITY
  do
    suspend;
end^

/*
  The breakdown as a tree of paths in depth-first pre-order: each row is
  followed at once by its whole sub-tree; siblings in ascending identifier
  order; PARENT_ID is the mechanism whose constituent the row is. The
  requested mechanism itself is not among the rows. Multiply is the
  quantity of the requested mechanism (null counts as 1); each row's own
  constituents get that row's quantity as their multiplier. Each row costs
  one indexed look-up of its constituents; the class test stays out of the
  WHERE clause for the same reason as in GetStructure_AsFull_TG.
  One call yields two levels, the constituents and theirs, and calls itself
  for the levels below: a row passes up through half as many nested calls
  (their cost grows with depth), and the server's limit on nested calls
  allows twice the depth.
*/
create procedure GetStructure_AsFull_MTA (
  Mechanism_ID integer,
  Multiply integer,
  IsFollowMultiply char(1),
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY integer,
  PARENT_ID integer)
as
declare variable ToParts smallint;
declare variable Relative smallint;
declare variable Own integer;
declare variable ChildID integer;
declare variable ChildClass char(20);
declare variable ChildQuantity integer;
declare variable GrandchildID integer;
declare variable GrandchildQuantity integer;
begin
  if (Mechanism_ID is null) then
    exit;
  Multiply = coalesce(Multiply, 1);
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  Relative = iif(IsFollowMultiply is not distinct from 'F', 1, 0);
  for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
      from TCOMPOSITION c
      join TMECHANISM m on m.ID = c.CONSTITUENT_ID
      where c.MECHANISM_ID = :Mechanism_ID
      order by c.MECHANISM_ID, c.CONSTITUENT_ID
      into :ChildID, :ChildClass, :NAME, :Own
  do
  if (ToParts = 0 or trim(ChildClass) is distinct from 'Материал') then
  begin
    ID = ChildID;
    CLASS = ChildClass;
    PARENT_ID = Mechanism_ID;
    if (Relative = 1) then
      QUANTITY = Own;
    else
      QUANTITY = Multiply * Own;
    ChildQuantity = QUANTITY;
    suspend;
    /* The index probe is far cheaper than a look-up or a nested call that
       finds nothing, and most rows (parts, materials) have no constituents. */
    if ((ToParts = 0 or trim(ChildClass) is distinct from 'Деталь')
        and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :ChildID)) then
      for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
          from TCOMPOSITION c
          join TMECHANISM m on m.ID = c.CONSTITUENT_ID
          where c.MECHANISM_ID = :ChildID
          order by c.MECHANISM_ID, c.CONSTITUENT_ID
          into :GrandchildID, :CLASS, :NAME, :Own
      do
      if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
      begin
        ID = GrandchildID;
        PARENT_ID = ChildID;
        if (Relative = 1) then
          QUANTITY = Own;
        else
          QUANTITY = ChildQuantity * Own;
        GrandchildQuantity = QUANTITY;
        suspend;
        if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
            and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :GrandchildID)) then
        begin
          for select ID, CLASS, NAME, QUANTITY, PARENT_ID
              from GetStructure_AsFull_MTA(:GrandchildID, :GrandchildQuantity, :IsFollowMultiply, :IsTillMaterials)
              into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
          do
            suspend;
          /* Raised afresh at every level, so that the message does not carry one
             line per nested call. */
          when gdscode req_max_clones_exceeded, exception E_STRUCTURE_TOO_DEEP do
            exception E_STRUCTURE_TOO_DEEP;
        end
      end
  end
end^

/* How many mechanisms of each class are registered, classes in hierarchy order. */
create procedure GetStatistics_AsRegistered
returns (
  CLASS char(20),
  NUMBER integer)
as
begin
  for select m.CLASS, count(*)
      from TMECHANISM m
      group by m.CLASS
      order by decode(trim(m.CLASS), 'Прибор', 1, 'Модуль', 2, 'Узел', 3, 'Деталь', 4, 'Материал', 5, 6), m.CLASS
      into :CLASS, :NUMBER
  do
    suspend;
end^

SET TERM ; ^

commit;
