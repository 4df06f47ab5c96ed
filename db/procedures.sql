/*
  Selectable procedures of the catalogue, and the conventions that every
  procedure here follows.

  Inputs. IsTillMaterials: F stops at parts (parts are not broken down and
  materials are left out); any other value, null included, goes down to
  materials. IsFollowMultiply: F gives each row the quantity of its own
  composition row; any other value, null included, the product of the
  quantities along the path. A null mechanism identifier gives no rows.
  Class words are compared trimmed, since CLASS is fixed-length text.

  Depth. A breakdown is a recursive query, never one nested procedure call
  per level, so that a row costs the same at any depth (the tree reads its
  first levels with nested loops in one call, see there). The server stops a
  recursive query at 1,024 levels: a procedure takes up to 1,000 levels in
  one query and, below a row of its last level that has constituents, calls
  itself for that row with the depth reached (an input with a default, which
  callers leave out). A breakdown may be 2,000 levels deep: a row of level
  2,000 that would be broken down further raises E_STRUCTURE_TOO_DEEP.

  Quantities. Every quantity a procedure returns, and every quantity along
  a path, is a bigint; composition quantities are positive
  (CK_TCOMPOSITION_QUANTITY). A product along a path that would leave the
  64-bit range is carried on as null, never computed, and a row whose
  quantity is so lost raises E_QUANTITY_OVERFLOW through
  Raise_Quantity_Overflow, whose message names the mechanism and the one
  whose composition it is counted in, instead of the engine's overflow
  error; the rows handed out before it stand. A sum over paths adds the
  quantities in two parts (below and above 2^30), which cannot overflow,
  and Quantity_Total puts them together or raises the same exception.

  Cycles. A composition that contains itself has no end, so it runs into the
  same depth limit and raises the same exception, in every procedure (a
  cycle with quantities above 1 loses its quantities to null within a few
  dozen levels and goes on to that limit all the same). The trees hand out
  their rows as they go, so before one raises E_QUANTITY_OVERFLOW it reads
  the whole breakdown with GetStructure_Paths (GetUsage_Paths), which raises
  E_STRUCTURE_TOO_DEEP if there is a cycle.

  Where the mode stops. Each row of a recursive query carries BELOW, its own
  identifier when the mode breaks it down and null when it does not, and the
  recursive part joins on it. A condition on the previous row in the WHERE
  clause would be tested only after the join, that is after reading (and
  dropping) every constituent of every part; a condition on the joined
  TMECHANISM makes the optimizer scan that table for every path.

  Order. Where siblings must come by ascending identifier, the constituents
  are read ordered by the primary key of TCOMPOSITION, in a recursive query
  from a derived table so ordered: the server walks that index for the one
  mechanism, without a sort.
*/

/* A cycle in the composition, or a breakdown deeper than 2,000 levels. */
create exception E_STRUCTURE_TOO_DEEP 'Состав механизма содержит цикл или слишком глубок';

/* A quantity beyond the 64-bit range; raised with a message naming the mechanisms. */
create exception E_QUANTITY_OVERFLOW 'Количество механизма больше, чем может посчитать каталог';

SET TERM ^ ;

/* Raises E_QUANTITY_OVERFLOW for the quantity of Part in the composition of Whole. */
create procedure Raise_Quantity_Overflow (
  Whole integer,
  Part integer)
as
declare variable WholeName varchar(80);
declare variable PartName varchar(80);
/* The server hands the message on in its metadata character set: the text
   must say which character set it is in, or its letters cannot be converted. */
declare variable Message varchar(400) character set WIN1251;
begin
  WholeName = coalesce((select trim(NAME) from TMECHANISM where ID = :Whole), '');
  PartName = coalesce((select trim(NAME) from TMECHANISM where ID = :Part), '');
  Message = 'Количество механизма ' || Part || ' «' || PartName || '» в составе механизма ' || Whole || ' «'
            || WholeName || '» больше 9223372036854775807, наибольшего числа, которое может посчитать каталог';
  exception E_QUANTITY_OVERFLOW Message;
end^

/*
  The sum of the quantities of Part over its paths in Whole, from the sums of
  their parts above (High) and below (Low) 2^30 and the number of paths whose
  quantity was lost (Lost); raises E_QUANTITY_OVERFLOW when it is beyond the
  64-bit range.
*/
create procedure Quantity_Total (
  Whole integer,
  Part integer,
  High bigint,
  Low bigint,
  Lost bigint)
returns (
  QUANTITY bigint)
as
begin
  High = High + Low / 1073741824;
  Low = mod(Low, 1073741824);
  /* 9223372036854775807 is 8589934591 * 2^30 + (2^30 - 1). */
  if (Lost > 0 or High not between -8589934591 and 8589934591) then
    execute procedure Raise_Quantity_Overflow(:Whole, :Part);
  QUANTITY = High * 1073741824 + Low;
end^

/* The direct constituents of the mechanism with their own quantities. */
create procedure GetStructure_AsDirect_T (
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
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
  One row per path of the breakdown of Mechanism_ID, in no particular order:
  the constituent at the end of the path and the product of the quantities
  along it times Multiply, null when it is beyond the range (see above). With ToParts = 1 parts
  and materials are not broken down. Depth is the level of Mechanism_ID
  itself. The full and the end composition sum these rows per identifier, so
  they always agree on the breakdown.
*/
create procedure GetStructure_Paths (
  Mechanism_ID integer,
  ToParts smallint,
  Multiply bigint = 1,
  Depth integer = 0)
returns (
  ID integer,
  QUANTITY bigint)
as
declare variable Below integer;
declare variable Level_No integer;
begin
  for with recursive Paths (ID, BELOW, QUANTITY, LEVEL_NO) as (
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(m.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), :Depth + 1
        from TCOMPOSITION c
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where c.MECHANISM_ID = :Mechanism_ID
        union all
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(m.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               iif(abs(p.QUANTITY) > 9223372036854775807 / c.QUANTITY, null, p.QUANTITY * c.QUANTITY), p.LEVEL_NO + 1
        from Paths p
        join TCOMPOSITION c on c.MECHANISM_ID = p.BELOW
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where p.LEVEL_NO < :Depth + 1000)
      select ID, BELOW, QUANTITY, LEVEL_NO from Paths
      into :ID, :Below, :QUANTITY, :Level_No
  do
  begin
    suspend;
    if (Level_No = Depth + 1000
        and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Below)) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, QUANTITY
          from GetStructure_Paths(:ID, :ToParts, :QUANTITY, :Level_No)
          into :ID, :QUANTITY
      do
        suspend;
    end
  end
end^

/* Every constituent at every level, once per identifier, with its total quantity. */
create procedure GetStructure_AsFull_TG (
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
as
declare variable ToParts smallint;
declare variable High bigint;
declare variable Low bigint;
declare variable Lost bigint;
begin
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, m.CLASS, m.NAME, t.HIGH, t.LOW, t.LOST
      from (select ID, sum(QUANTITY / 1073741824) as HIGH, sum(mod(QUANTITY, 1073741824)) as LOW,
                   count(*) - count(QUANTITY) as LOST
            from GetStructure_Paths(:Mechanism_ID, :ToParts)
            group by ID) t
      join TMECHANISM m on m.ID = t.ID
      where :ToParts = 0 or trim(m.CLASS) <> 'Материал'
      order by t.ID
      into :ID, :CLASS, :NAME, :High, :Low, :Lost
  do
  begin
    execute procedure Quantity_Total(:Mechanism_ID, :ID, :High, :Low, :Lost) returning_values :QUANTITY;
    suspend;
  end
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
  QUANTITY bigint)
as
declare variable ToParts smallint;
declare variable High bigint;
declare variable Low bigint;
declare variable Lost bigint;
begin
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, m.CLASS, m.NAME, t.HIGH, t.LOW, t.LOST
      from (select ID, sum(QUANTITY / 1073741824) as HIGH, sum(mod(QUANTITY, 1073741824)) as LOW,
                   count(*) - count(QUANTITY) as LOST
            from GetStructure_Paths(:Mechanism_ID, :ToParts)
            group by ID) t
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
      into :ID, :CLASS, :NAME, :High, :Low, :Lost
  do
  begin
    execute procedure Quantity_Total(:Mechanism_ID, :ID, :High, :Low, :Lost) returning_values :QUANTITY;
    suspend;
  end
end^

/*
  The breakdown as a tree of paths in depth-first pre-order: each row is
  followed at once by its whole sub-tree; siblings in ascending identifier
  order; PARENT_ID is the mechanism whose constituent the row is. The
  requested mechanism itself is not among the rows. Multiply is the
  quantity of the requested mechanism (null counts as 1); each row's own
  constituents get that row's quantity as their multiplier.

  The first six levels, which hold the whole breakdown of most devices, are
  nested loops over the constituents of one mechanism each: a row costs its
  read and, to know whether it is broken down, one index probe. A step of a
  recursive query costs more per row, even for a row without constituents.
  Below a row of level six that has constituents the procedure calls itself
  with Depth, the level reached, and Root, the mechanism the tree is of
  (callers leave both out); that call yields the levels down to 1,000 as one
  recursive query, depth-first and each level in the order of the derived
  table, and calls itself again below level 1,000.
*/
create procedure GetStructure_AsFull_MTA (
  Mechanism_ID integer,
  Multiply bigint,
  IsFollowMultiply char(1),
  IsTillMaterials char(1),
  Depth integer = 0,
  Root integer = null)
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint,
  PARENT_ID integer)
as
declare variable ToParts smallint;
declare variable Relative smallint;
declare variable Own integer;
declare variable Total bigint;
declare variable Below integer;
declare variable Level_No integer;
declare variable Last_Level integer;
declare variable Paths bigint;
declare variable Id1 integer;
declare variable Id2 integer;
declare variable Id3 integer;
declare variable Id4 integer;
declare variable Id5 integer;
declare variable Id6 integer;
declare variable Q1 bigint;
declare variable Q2 bigint;
declare variable Q3 bigint;
declare variable Q4 bigint;
declare variable Q5 bigint;
declare variable Q6 bigint;
begin
  if (Mechanism_ID is null) then
    exit;
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  Relative = iif(IsFollowMultiply is not distinct from 'F', 1, 0);
  Root = coalesce(Root, Mechanism_ID);
  Multiply = coalesce(Multiply, 1);
  if (Depth = 0) then
  begin
    /* Each level as the next: the quantity along the path is in range at the
       level above (or that row raised). A cycle raises its own exception
       rather than the overflow it leads to. */
    for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
        from TCOMPOSITION c
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where c.MECHANISM_ID = :Mechanism_ID
        order by c.MECHANISM_ID, c.CONSTITUENT_ID
        into :Id1, :CLASS, :NAME, :Own
    do
    if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
    begin
      ID = Id1;
      PARENT_ID = Mechanism_ID;
      if (Relative = 1) then
        QUANTITY = Own;
      else
      begin
        Q1 = iif(abs(Multiply) > 9223372036854775807 / Own, null, Multiply * Own);
        if (Q1 is null) then
        begin
          select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
          execute procedure Raise_Quantity_Overflow(:Root, :Id1);
        end
        QUANTITY = Q1;
      end
      suspend;
      if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
          and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id1 plan (k index (PK_TCOMPOSITION)))) then
        for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
            from TCOMPOSITION c
            join TMECHANISM m on m.ID = c.CONSTITUENT_ID
            where c.MECHANISM_ID = :Id1
            order by c.MECHANISM_ID, c.CONSTITUENT_ID
            into :Id2, :CLASS, :NAME, :Own
        do
        if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
        begin
          ID = Id2;
          PARENT_ID = Id1;
          if (Relative = 1) then
            QUANTITY = Own;
          else
          begin
            Q2 = iif(abs(Q1) > 9223372036854775807 / Own, null, Q1 * Own);
            if (Q2 is null) then
            begin
              select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
              execute procedure Raise_Quantity_Overflow(:Root, :Id2);
            end
            QUANTITY = Q2;
          end
          suspend;
          if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
              and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id2 plan (k index (PK_TCOMPOSITION)))) then
            for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
                from TCOMPOSITION c
                join TMECHANISM m on m.ID = c.CONSTITUENT_ID
                where c.MECHANISM_ID = :Id2
                order by c.MECHANISM_ID, c.CONSTITUENT_ID
                into :Id3, :CLASS, :NAME, :Own
            do
            if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
            begin
              ID = Id3;
              PARENT_ID = Id2;
              if (Relative = 1) then
                QUANTITY = Own;
              else
              begin
                Q3 = iif(abs(Q2) > 9223372036854775807 / Own, null, Q2 * Own);
                if (Q3 is null) then
                begin
                  select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
                  execute procedure Raise_Quantity_Overflow(:Root, :Id3);
                end
                QUANTITY = Q3;
              end
              suspend;
              if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
                  and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id3 plan (k index (PK_TCOMPOSITION)))) then
                for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
                    from TCOMPOSITION c
                    join TMECHANISM m on m.ID = c.CONSTITUENT_ID
                    where c.MECHANISM_ID = :Id3
                    order by c.MECHANISM_ID, c.CONSTITUENT_ID
                    into :Id4, :CLASS, :NAME, :Own
                do
                if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
                begin
                  ID = Id4;
                  PARENT_ID = Id3;
                  if (Relative = 1) then
                    QUANTITY = Own;
                  else
                  begin
                    Q4 = iif(abs(Q3) > 9223372036854775807 / Own, null, Q3 * Own);
                    if (Q4 is null) then
                    begin
                      select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
                      execute procedure Raise_Quantity_Overflow(:Root, :Id4);
                    end
                    QUANTITY = Q4;
                  end
                  suspend;
                  if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
                      and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id4 plan (k index (PK_TCOMPOSITION)))) then
                    for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
                        from TCOMPOSITION c
                        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
                        where c.MECHANISM_ID = :Id4
                        order by c.MECHANISM_ID, c.CONSTITUENT_ID
                        into :Id5, :CLASS, :NAME, :Own
                    do
                    if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
                    begin
                      ID = Id5;
                      PARENT_ID = Id4;
                      if (Relative = 1) then
                        QUANTITY = Own;
                      else
                      begin
                        Q5 = iif(abs(Q4) > 9223372036854775807 / Own, null, Q4 * Own);
                        if (Q5 is null) then
                        begin
                          select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
                          execute procedure Raise_Quantity_Overflow(:Root, :Id5);
                        end
                        QUANTITY = Q5;
                      end
                      suspend;
                      if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
                          and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id5 plan (k index (PK_TCOMPOSITION)))) then
                        for select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY
                            from TCOMPOSITION c
                            join TMECHANISM m on m.ID = c.CONSTITUENT_ID
                            where c.MECHANISM_ID = :Id5
                            order by c.MECHANISM_ID, c.CONSTITUENT_ID
                            into :Id6, :CLASS, :NAME, :Own
                        do
                        if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
                        begin
                          ID = Id6;
                          PARENT_ID = Id5;
                          if (Relative = 1) then
                            QUANTITY = Own;
                          else
                          begin
                            Q6 = iif(abs(Q5) > 9223372036854775807 / Own, null, Q5 * Own);
                            if (Q6 is null) then
                            begin
                              select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
                              execute procedure Raise_Quantity_Overflow(:Root, :Id6);
                            end
                            QUANTITY = Q6;
                          end
                          suspend;
                          if ((ToParts = 0 or trim(CLASS) is distinct from 'Деталь')
                              and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Id6 plan (k index (PK_TCOMPOSITION)))) then
                            for select ID, CLASS, NAME, QUANTITY, PARENT_ID
                                from GetStructure_AsFull_MTA(:Id6, iif(:Relative = 1, 1, :QUANTITY), :IsFollowMultiply,
                                                             :IsTillMaterials, 6, :Root)
                                into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
                            do
                              suspend;
                        end
                    end
                end
            end
        end
    end

    exit;
  end
  /* The recursive query ends at the next multiple of 1,000 levels. */
  Last_Level = (Depth / 1000 + 1) * 1000;
  for with recursive Tree (ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, BELOW, LEVEL_NO) as (
        select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY,
               iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(m.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), :Depth + 1
        from (select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION
              order by MECHANISM_ID, CONSTITUENT_ID) c
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where c.MECHANISM_ID = :Mechanism_ID
        union all
        select c.CONSTITUENT_ID, m.CLASS, m.NAME, c.QUANTITY,
               iif(abs(t.TOTAL) > 9223372036854775807 / c.QUANTITY, null, t.TOTAL * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(m.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), t.LEVEL_NO + 1
        from Tree t
        join (select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION
              order by MECHANISM_ID, CONSTITUENT_ID) c on c.MECHANISM_ID = t.BELOW
        join TMECHANISM m on m.ID = c.CONSTITUENT_ID
        where t.LEVEL_NO < :Last_Level)
      select ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, BELOW, LEVEL_NO from Tree
      into :ID, :CLASS, :NAME, :Own, :Total, :PARENT_ID, :Below, :Level_No
  do
  if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
  begin
    if (Relative = 1) then
      QUANTITY = Own;
    else
    begin
      if (Total is null) then
      begin
        select count(*) from GetStructure_Paths(:Root, :ToParts) into :Paths;
        execute procedure Raise_Quantity_Overflow(:Root, :ID);
      end
      QUANTITY = Total;
    end
    suspend;
    if (Level_No = Last_Level
        and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Below)) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, CLASS, NAME, QUANTITY, PARENT_ID
          from GetStructure_AsFull_MTA(:ID, iif(:Relative = 1, 1, :QUANTITY), :IsFollowMultiply,
                                       :IsTillMaterials, :Level_No, :Root)
          into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
      do
        suspend;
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

/*
  Where a mechanism is used: its composition read upwards, with the
  conventions above (depth, cycles, order). The users of a mechanism are
  read from a derived table ordered by IX_TCOMPOSITION_USERS (constituent,
  then mechanism), which the server walks for the one constituent without a
  sort.
*/

SET TERM ^ ;

/*
  One row per path upwards from Mechanism_ID, in no particular order: the
  mechanism at the end of the path and the product of the quantities along
  it times Multiply, null when it is beyond the range. Depth is the level of Mechanism_ID
  itself.
*/
create procedure GetUsage_Paths (
  Mechanism_ID integer,
  Multiply bigint = 1,
  Depth integer = 0)
returns (
  ID integer,
  QUANTITY bigint)
as
declare variable Level_No integer;
begin
  for with recursive Paths (ID, QUANTITY, LEVEL_NO) as (
        select c.MECHANISM_ID, iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY),
               :Depth + 1
        from TCOMPOSITION c
        where c.CONSTITUENT_ID = :Mechanism_ID
        union all
        select c.MECHANISM_ID, iif(abs(p.QUANTITY) > 9223372036854775807 / c.QUANTITY, null, p.QUANTITY * c.QUANTITY),
               p.LEVEL_NO + 1
        from Paths p
        join TCOMPOSITION c on c.CONSTITUENT_ID = p.ID
        where p.LEVEL_NO < :Depth + 1000)
      select ID, QUANTITY, LEVEL_NO from Paths
      into :ID, :QUANTITY, :Level_No
  do
  begin
    suspend;
    if (Level_No = Depth + 1000
        and exists (select 1 from TCOMPOSITION k where k.CONSTITUENT_ID = :ID)) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, QUANTITY
          from GetUsage_Paths(:ID, :QUANTITY, :Level_No)
          into :ID, :QUANTITY
      do
        suspend;
    end
  end
end^

/*
  The mechanisms that contain the requested one, as a tree of paths upwards
  in depth-first pre-order: the mechanisms that contain it directly, in
  ascending identifier order, each followed at once by the tree of those
  that contain it, and so on up to mechanisms that nothing contains.
  PARENT_ID is the mechanism below, whose user the row is; the requested
  mechanism itself is not among the rows. Multiply is the quantity of the
  requested mechanism (null counts as 1). IsFollowMultiply F gives each row
  the quantity of the mechanism below in one of it; any other value, null
  included, the quantity of the requested mechanism in one of it along the
  path. Depth and Root are set by the call for the levels above 1,000 only:
  the level of Mechanism_ID and the mechanism the tree is of.
*/
create procedure GetUsage_AsTree (
  Mechanism_ID integer,
  Multiply bigint,
  IsFollowMultiply char(1),
  Depth integer = 0,
  Root integer = null)
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint,
  PARENT_ID integer)
as
declare variable Relative smallint;
declare variable Own integer;
declare variable Total bigint;
declare variable Level_No integer;
declare variable Paths bigint;
begin
  if (Mechanism_ID is null) then
    exit;
  Relative = iif(IsFollowMultiply is not distinct from 'F', 1, 0);
  Root = coalesce(Root, Mechanism_ID);
  Multiply = coalesce(Multiply, 1);
  for with recursive Tree (ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, LEVEL_NO) as (
        select c.MECHANISM_ID, m.CLASS, m.NAME, c.QUANTITY,
               iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), c.CONSTITUENT_ID,
               :Depth + 1
        from (select CONSTITUENT_ID, MECHANISM_ID, QUANTITY from TCOMPOSITION
              order by CONSTITUENT_ID, MECHANISM_ID) c
        join TMECHANISM m on m.ID = c.MECHANISM_ID
        where c.CONSTITUENT_ID = :Mechanism_ID
        union all
        select c.MECHANISM_ID, m.CLASS, m.NAME, c.QUANTITY,
               iif(abs(t.TOTAL) > 9223372036854775807 / c.QUANTITY, null, t.TOTAL * c.QUANTITY), c.CONSTITUENT_ID,
               t.LEVEL_NO + 1
        from Tree t
        join (select CONSTITUENT_ID, MECHANISM_ID, QUANTITY from TCOMPOSITION
              order by CONSTITUENT_ID, MECHANISM_ID) c on c.CONSTITUENT_ID = t.ID
        join TMECHANISM m on m.ID = c.MECHANISM_ID
        where t.LEVEL_NO < :Depth + 1000)
      select ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, LEVEL_NO from Tree
      into :ID, :CLASS, :NAME, :Own, :Total, :PARENT_ID, :Level_No
  do
  begin
    if (Relative = 1) then
      QUANTITY = Own;
    else
    begin
      /* A cycle raises its own exception rather than the overflow it leads to. */
      if (Total is null) then
      begin
        select count(*) from GetUsage_Paths(:Root) into :Paths;
        execute procedure Raise_Quantity_Overflow(:ID, :Root);
      end
      QUANTITY = Total;
    end
    suspend;
    if (Level_No = Depth + 1000
        and exists (select 1 from TCOMPOSITION k where k.CONSTITUENT_ID = :ID)) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, CLASS, NAME, QUANTITY, PARENT_ID
          from GetUsage_AsTree(:ID, iif(:Relative = 1, 1, :QUANTITY), :IsFollowMultiply, :Level_No, :Root)
          into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
      do
        suspend;
    end
  end
end^

/*
  The mechanisms that nothing contains and that contain the requested one at
  some depth, in ascending identifier order, each with the total quantity of
  the requested mechanism in one of it: the sum over all paths down to it of
  the product of the quantities along the path, as the full composition
  counts it. The requested mechanism itself is not among the rows.
*/
create procedure GetUsage_AsTotals (
  Mechanism_ID integer)
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
as
declare variable High bigint;
declare variable Low bigint;
declare variable Lost bigint;
begin
  if (Mechanism_ID is null) then
    exit;
  for select t.ID, m.CLASS, m.NAME, t.HIGH, t.LOW, t.LOST
      from (select ID, sum(QUANTITY / 1073741824) as HIGH, sum(mod(QUANTITY, 1073741824)) as LOW,
                   count(*) - count(QUANTITY) as LOST
            from GetUsage_Paths(:Mechanism_ID)
            group by ID) t
      join TMECHANISM m on m.ID = t.ID
      where not exists (select 1 from TCOMPOSITION k where k.CONSTITUENT_ID = t.ID)
      order by t.ID
      into :ID, :CLASS, :NAME, :High, :Low, :Lost
  do
  begin
    execute procedure Quantity_Total(:ID, :Mechanism_ID, :High, :Low, :Lost) returning_values :QUANTITY;
    suspend;
  end
end^

SET TERM ; ^

commit;

/*
  The catalogue as it stood at a moment: the state of TMECHANISM and
  TCOMPOSITION reconstructed from today's rows and the change journal.

  Journal_PrepareAt(Moment) takes the changes after the moment back, newest
  first, on copies of the rows they touched, for the transaction:
  TMECHANISM_AT holds every mechanism whose row (CHANGED = 1) or whose
  composition (COMPOSITION_CHANGED = 1) a change after the moment touched: its
  row as it stood then (EXISTED = 0: not there yet), and TCOMPOSITION_AT the
  whole composition of each such composition as it stood then. Any other
  composition and any other mechanism is as today. The cost is the number of
  changes since the moment, read through IX_TJOURNAL_CHANGED_AT, and the size of
  the compositions they touched, not the size of the catalogue. A transaction
  prepares a moment once: TJOURNAL_AT keeps the moment prepared with the number
  of changes after it, and a call for that moment while the journal holds as
  many changes after it keeps what is there. Only one moment is prepared at a
  time, so a statement that reads two moments at once (a join of two calls)
  is not supported: read them one after the other. A moment before the
  journal's start (TJOURNAL_SINCE) raises E_JOURNAL_BEFORE_START, whose message
  gives that start.

  The views VCOMPOSITION_AT and VMECHANISM_AT read as the two tables did at the
  moment prepared. The procedures do not join them: a join with a union reads
  the whole catalogue. VCOMPOSITION_AT_TODAY has today's rows,
  VCOMPOSITION_AT_BEFORE those of the compositions changed since as they stood
  then, each row with its constituent's class and name at the moment and
  AT_WHOLE, 1 when the constituent's own composition is to be read from
  VCOMPOSITION_AT_BEFORE (one index probe of TMECHANISM_AT tells both). A
  breakdown's recursive query has a member for each: a row's AT_WHOLE lets one
  of them read below it, by the key's order, so that the tree keeps the order
  of the siblings.

  The GetStructureAt_ procedures are the composition procedures above at the
  moment, with the moment as their first input and the same other inputs and
  rows; each prepares the moment itself. They keep the conventions above:
  1,000 levels in one query, below a row of that level a call of the
  procedure for it, E_STRUCTURE_TOO_DEEP below a row of level 2,000 (a cycle
  too), bigint quantities and E_QUANTITY_OVERFLOW for a quantity beyond 64
  bits.
*/
create exception E_JOURNAL_BEFORE_START 'Журнал изменений ведётся с более позднего времени';

create global temporary table TJOURNAL_AT (
  MOMENT  timestamp not null,
  CHANGES bigint not null
) on commit delete rows;

create global temporary table TCOMPOSITION_AT (
  MECHANISM_ID   integer not null,
  CONSTITUENT_ID integer not null,
  QUANTITY       integer not null,
  constraint PK_TCOMPOSITION_AT primary key (MECHANISM_ID, CONSTITUENT_ID)
) on commit delete rows;

create global temporary table TMECHANISM_AT (
  ID                  integer not null,
  CLASS               char(10),
  NAME                char(80),
  EXISTED             smallint default 1 not null,
  CHANGED             smallint default 0 not null,
  COMPOSITION_CHANGED smallint default 0 not null,
  constraint PK_TMECHANISM_AT primary key (ID)
) on commit delete rows;

create view VCOMPOSITION_AT_TODAY (MECHANISM_ID, CONSTITUENT_ID, QUANTITY, CLASS, NAME, AT_WHOLE) as
  select c.MECHANISM_ID, c.CONSTITUENT_ID, c.QUANTITY, iif(k.CHANGED = 1, k.CLASS, m.CLASS),
         iif(k.CHANGED = 1, k.NAME, m.NAME), coalesce(k.COMPOSITION_CHANGED, 0)
  from TCOMPOSITION c
  join TMECHANISM m on m.ID = c.CONSTITUENT_ID
  left join TMECHANISM_AT k on k.ID = c.CONSTITUENT_ID;

create view VCOMPOSITION_AT_BEFORE (MECHANISM_ID, CONSTITUENT_ID, QUANTITY, CLASS, NAME, AT_WHOLE) as
  select a.MECHANISM_ID, a.CONSTITUENT_ID, a.QUANTITY, iif(k.CHANGED = 1, k.CLASS, m.CLASS),
         iif(k.CHANGED = 1, k.NAME, m.NAME), coalesce(k.COMPOSITION_CHANGED, 0)
  from TCOMPOSITION_AT a
  left join TMECHANISM m on m.ID = a.CONSTITUENT_ID
  left join TMECHANISM_AT k on k.ID = a.CONSTITUENT_ID;

create view VCOMPOSITION_AT (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) as
  select c.MECHANISM_ID, c.CONSTITUENT_ID, c.QUANTITY
  from TCOMPOSITION c
  where not exists (select 1 from TMECHANISM_AT w where w.ID = c.MECHANISM_ID and w.COMPOSITION_CHANGED = 1)
  union all
  select a.MECHANISM_ID, a.CONSTITUENT_ID, a.QUANTITY
  from TCOMPOSITION_AT a;

create view VMECHANISM_AT (ID, CLASS, NAME) as
  select m.ID, m.CLASS, m.NAME
  from TMECHANISM m
  where not exists (select 1 from TMECHANISM_AT a where a.ID = m.ID and a.CHANGED = 1)
  union all
  select a.ID, a.CLASS, a.NAME
  from TMECHANISM_AT a
  where a.CHANGED = 1 and a.EXISTED = 1;

SET TERM ^ ;

create procedure Journal_PrepareAt (
  Moment timestamp)
as
declare variable Since timestamp;
declare variable Changes bigint;
declare variable Table_Name varchar(31);
declare variable Kind char(1);
declare variable M integer;
declare variable C integer;
declare variable Old_M integer;
declare variable Old_C integer;
declare variable Old_Q integer;
declare variable Old_Class char(10);
declare variable Old_Name char(80);
declare variable Message varchar(200) character set WIN1251;
begin
  Since = (select min(SINCE) from TJOURNAL_SINCE);
  if (Moment is null or Moment < Since) then
  begin
    Message = 'Журнал изменений ведётся с ' || lpad(extract(day from Since), 2, '0') || '.'
              || lpad(extract(month from Since), 2, '0') || '.' || extract(year from Since) || ' '
              || lpad(extract(hour from Since), 2, '0') || ':' || lpad(extract(minute from Since), 2, '0')
              || ': состав на более раннее время неизвестен';
    exception E_JOURNAL_BEFORE_START Message;
  end
  if (exists (select 1 from TJOURNAL_AT p
              where p.MOMENT = :Moment
                and p.CHANGES = (select count(*) from TJOURNAL j where j.CHANGED_AT > :Moment))) then
    exit;
  delete from TJOURNAL_AT;
  delete from TCOMPOSITION_AT;
  delete from TMECHANISM_AT;
  Changes = 0;
  for select TABLE_NAME, KIND, MECHANISM_ID, CONSTITUENT_ID, OLD_MECHANISM_ID, OLD_CONSTITUENT_ID,
             OLD_QUANTITY, OLD_CLASS, OLD_NAME
      from TJOURNAL
      where CHANGED_AT > :Moment
      order by CHANGE_NO desc
      into :Table_Name, :Kind, :M, :C, :Old_M, :Old_C, :Old_Q, :Old_Class, :Old_Name
  do
  begin
    Changes = Changes + 1;
    /* M and C: the key after the change, none for a deletion; Old_M and Old_C before it, none for an insertion. */
    if (Kind = 'D') then
    begin
      M = null;
      C = null;
    end
    if (Table_Name = 'TCOMPOSITION') then
    begin
      /* The newest change of a composition met first: the composition as it is today, to take changes back on. */
      if (M is not null
          and not exists (select 1 from TMECHANISM_AT w where w.ID = :M and w.COMPOSITION_CHANGED = 1)) then
      begin
        update or insert into TMECHANISM_AT (ID, COMPOSITION_CHANGED) values (:M, 1) matching (ID);
        insert into TCOMPOSITION_AT (MECHANISM_ID, CONSTITUENT_ID, QUANTITY)
          select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = :M;
      end
      if (Old_M is not null
          and not exists (select 1 from TMECHANISM_AT w where w.ID = :Old_M and w.COMPOSITION_CHANGED = 1)) then
      begin
        update or insert into TMECHANISM_AT (ID, COMPOSITION_CHANGED) values (:Old_M, 1) matching (ID);
        insert into TCOMPOSITION_AT (MECHANISM_ID, CONSTITUENT_ID, QUANTITY)
          select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = :Old_M;
      end
      if (M is not null) then
        delete from TCOMPOSITION_AT where MECHANISM_ID = :M and CONSTITUENT_ID = :C;
      if (Old_M is not null) then
        update or insert into TCOMPOSITION_AT (MECHANISM_ID, CONSTITUENT_ID, QUANTITY)
          values (:Old_M, :Old_C, :Old_Q) matching (MECHANISM_ID, CONSTITUENT_ID);
    end
    else
    begin
      /* A mechanism row is all one change says of it: no copy of today's is needed. */
      if (M is not null) then
        update or insert into TMECHANISM_AT (ID, CLASS, NAME, EXISTED, CHANGED)
          values (:M, null, null, 0, 1) matching (ID);
      if (Old_M is not null) then
        update or insert into TMECHANISM_AT (ID, CLASS, NAME, EXISTED, CHANGED)
          values (:Old_M, :Old_Class, :Old_Name, 1, 1) matching (ID);
    end
  end
  insert into TJOURNAL_AT (MOMENT, CHANGES) values (:Moment, :Changes);
end^

create procedure GetStructureAt_AsDirect_T (
  Moment timestamp,
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
as
declare variable ToParts smallint;
declare variable At_Whole smallint;
begin
  execute procedure Journal_PrepareAt(:Moment);
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  At_Whole = iif(exists (select 1 from TMECHANISM_AT w where w.ID = :Mechanism_ID and w.COMPOSITION_CHANGED = 1), 1, 0);
  for select c.CONSTITUENT_ID, c.CLASS, c.NAME, c.QUANTITY
      from (select CONSTITUENT_ID, CLASS, NAME, QUANTITY from VCOMPOSITION_AT_TODAY
            where MECHANISM_ID = :Mechanism_ID and :At_Whole = 0
            union all
            select CONSTITUENT_ID, CLASS, NAME, QUANTITY from VCOMPOSITION_AT_BEFORE
            where MECHANISM_ID = :Mechanism_ID and :At_Whole = 1) c
      order by c.CONSTITUENT_ID
      into :ID, :CLASS, :NAME, :QUANTITY
  do
    if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
      suspend;
end^

/* As GetStructure_Paths, at the moment prepared by Journal_PrepareAt. */
create procedure GetStructureAt_Paths (
  Mechanism_ID integer,
  ToParts smallint,
  Multiply bigint = 1,
  Depth integer = 0)
returns (
  ID integer,
  QUANTITY bigint)
as
declare variable Below integer;
/* Whether the mechanism's composition, and a row's, is read from VCOMPOSITION_AT_BEFORE: a query's
   variables are read as its rows are, so the row's own is another variable. */
declare variable At_Whole smallint;
declare variable Below_At smallint;
declare variable Level_No integer;
begin
  At_Whole = iif(exists (select 1 from TMECHANISM_AT w where w.ID = :Mechanism_ID and w.COMPOSITION_CHANGED = 1), 1, 0);
  for with recursive Paths (ID, BELOW, AT_WHOLE, QUANTITY, LEVEL_NO) as (
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               c.AT_WHOLE, iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), :Depth + 1
        from VCOMPOSITION_AT_TODAY c
        where c.MECHANISM_ID = :Mechanism_ID and :At_Whole = 0
        union all
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               c.AT_WHOLE, iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), :Depth + 1
        from VCOMPOSITION_AT_BEFORE c
        where c.MECHANISM_ID = :Mechanism_ID and :At_Whole = 1
        union all
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               c.AT_WHOLE, iif(abs(p.QUANTITY) > 9223372036854775807 / c.QUANTITY, null, p.QUANTITY * c.QUANTITY),
               p.LEVEL_NO + 1
        from Paths p
        join VCOMPOSITION_AT_TODAY c on c.MECHANISM_ID = p.BELOW and p.AT_WHOLE = 0
        where p.LEVEL_NO < :Depth + 1000
        union all
        select c.CONSTITUENT_ID, iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null),
               c.AT_WHOLE, iif(abs(p.QUANTITY) > 9223372036854775807 / c.QUANTITY, null, p.QUANTITY * c.QUANTITY),
               p.LEVEL_NO + 1
        from Paths p
        join VCOMPOSITION_AT_BEFORE c on c.MECHANISM_ID = p.BELOW and p.AT_WHOLE = 1
        where p.LEVEL_NO < :Depth + 1000)
      select ID, BELOW, AT_WHOLE, QUANTITY, LEVEL_NO from Paths
      into :ID, :Below, :Below_At, :QUANTITY, :Level_No
  do
  begin
    suspend;
    if (Level_No = Depth + 1000
        and ((Below_At = 0 and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Below))
             or (Below_At = 1 and exists (select 1 from TCOMPOSITION_AT k where k.MECHANISM_ID = :Below)))) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, QUANTITY
          from GetStructureAt_Paths(:ID, :ToParts, :QUANTITY, :Level_No)
          into :ID, :QUANTITY
      do
        suspend;
    end
  end
end^

create procedure GetStructureAt_AsFull_TG (
  Moment timestamp,
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
as
declare variable ToParts smallint;
declare variable High bigint;
declare variable Low bigint;
declare variable Lost bigint;
begin
  execute procedure Journal_PrepareAt(:Moment);
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, iif(k.CHANGED = 1, k.CLASS, m.CLASS), iif(k.CHANGED = 1, k.NAME, m.NAME), t.HIGH, t.LOW, t.LOST
      from (select ID, sum(QUANTITY / 1073741824) as HIGH, sum(mod(QUANTITY, 1073741824)) as LOW,
                   count(*) - count(QUANTITY) as LOST
            from GetStructureAt_Paths(:Mechanism_ID, :ToParts)
            group by ID) t
      left join TMECHANISM m on m.ID = t.ID
      left join TMECHANISM_AT k on k.ID = t.ID
      where :ToParts = 0 or trim(iif(k.CHANGED = 1, k.CLASS, m.CLASS)) <> 'Материал'
      order by t.ID
      into :ID, :CLASS, :NAME, :High, :Low, :Lost
  do
  begin
    execute procedure Quantity_Total(:Mechanism_ID, :ID, :High, :Low, :Lost) returning_values :QUANTITY;
    suspend;
  end
end^

create procedure GetStructureAt_AsInDirect_TG (
  Moment timestamp,
  Mechanism_ID integer,
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint)
as
declare variable ToParts smallint;
declare variable High bigint;
declare variable Low bigint;
declare variable Lost bigint;
begin
  execute procedure Journal_PrepareAt(:Moment);
  ToParts = iif(IsTillMaterials is not distinct from 'F', 1, 0);
  for select t.ID, t.CLASS, t.NAME, t.HIGH, t.LOW, t.LOST
      from (select t.ID, iif(k.CHANGED = 1, k.CLASS, m.CLASS) as CLASS, iif(k.CHANGED = 1, k.NAME, m.NAME) as NAME,
                   coalesce(k.COMPOSITION_CHANGED, 0) as AT_WHOLE, t.HIGH, t.LOW, t.LOST
            from (select ID, sum(QUANTITY / 1073741824) as HIGH, sum(mod(QUANTITY, 1073741824)) as LOW,
                         count(*) - count(QUANTITY) as LOST
                  from GetStructureAt_Paths(:Mechanism_ID, :ToParts)
                  group by ID) t
            left join TMECHANISM m on m.ID = t.ID
            left join TMECHANISM_AT k on k.ID = t.ID) t
      where (:ToParts = 0
             and ((t.AT_WHOLE = 0 and not exists (select 1 from TCOMPOSITION c where c.MECHANISM_ID = t.ID))
                  or (t.AT_WHOLE = 1 and not exists (select 1 from TCOMPOSITION_AT c where c.MECHANISM_ID = t.ID))))
         or (:ToParts = 1
             and (trim(t.CLASS) = 'Деталь'
                  or (trim(t.CLASS) <> 'Материал'
                      and ((t.AT_WHOLE = 0
                            and not exists (select 1 from VCOMPOSITION_AT_TODAY c
                                            where c.MECHANISM_ID = t.ID and trim(c.CLASS) <> 'Материал'))
                           or (t.AT_WHOLE = 1
                               and not exists (select 1 from VCOMPOSITION_AT_BEFORE c
                                               where c.MECHANISM_ID = t.ID and trim(c.CLASS) <> 'Материал'))))))
      order by t.ID
      into :ID, :CLASS, :NAME, :High, :Low, :Lost
  do
  begin
    execute procedure Quantity_Total(:Mechanism_ID, :ID, :High, :Low, :Lost) returning_values :QUANTITY;
    suspend;
  end
end^

/*
  As GetStructure_AsFull_MTA: the tree of paths in depth-first pre-order,
  siblings by identifier, at the moment prepared. GetStructureAt_TreeBelow
  yields the tree below Mechanism_ID from level Depth + 1 down to the next
  multiple of 1,000 levels in one recursive query and calls itself below a row
  of that level (Root is the mechanism the tree is of; Relative and ToParts
  are the modes as 1 or 0).
*/
create procedure GetStructureAt_TreeBelow (
  Mechanism_ID integer,
  Multiply bigint,
  Relative smallint,
  ToParts smallint,
  Depth integer,
  Root integer)
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint,
  PARENT_ID integer)
as
declare variable Own integer;
declare variable Total bigint;
declare variable Below integer;
/* Whether the mechanism's composition, and a row's, is read from VCOMPOSITION_AT_BEFORE: a query's
   variables are read as its rows are, so the row's own is another variable. */
declare variable At_Whole smallint;
declare variable Below_At smallint;
declare variable Level_No integer;
declare variable Last_Level integer;
declare variable Paths bigint;
begin
  Last_Level = (Depth / 1000 + 1) * 1000;
  At_Whole = iif(exists (select 1 from TMECHANISM_AT w where w.ID = :Mechanism_ID and w.COMPOSITION_CHANGED = 1), 1, 0);
  for with recursive Tree (ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, BELOW, AT_WHOLE, LEVEL_NO) as (
        select c.CONSTITUENT_ID, c.CLASS, c.NAME, c.QUANTITY,
               iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), c.AT_WHOLE,
               :Depth + 1
        from (select * from VCOMPOSITION_AT_TODAY order by MECHANISM_ID, CONSTITUENT_ID) c
        where c.MECHANISM_ID = :Mechanism_ID and :At_Whole = 0
        union all
        select c.CONSTITUENT_ID, c.CLASS, c.NAME, c.QUANTITY,
               iif(abs(:Multiply) > 9223372036854775807 / c.QUANTITY, null, :Multiply * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), c.AT_WHOLE,
               :Depth + 1
        from (select * from VCOMPOSITION_AT_BEFORE order by MECHANISM_ID, CONSTITUENT_ID) c
        where c.MECHANISM_ID = :Mechanism_ID and :At_Whole = 1
        union all
        select c.CONSTITUENT_ID, c.CLASS, c.NAME, c.QUANTITY,
               iif(abs(t.TOTAL) > 9223372036854775807 / c.QUANTITY, null, t.TOTAL * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), c.AT_WHOLE,
               t.LEVEL_NO + 1
        from Tree t
        join (select * from VCOMPOSITION_AT_TODAY order by MECHANISM_ID, CONSTITUENT_ID) c
          on c.MECHANISM_ID = t.BELOW and t.AT_WHOLE = 0
        where t.LEVEL_NO < :Last_Level
        union all
        select c.CONSTITUENT_ID, c.CLASS, c.NAME, c.QUANTITY,
               iif(abs(t.TOTAL) > 9223372036854775807 / c.QUANTITY, null, t.TOTAL * c.QUANTITY), c.MECHANISM_ID,
               iif(:ToParts = 0 or trim(c.CLASS) not in ('Деталь', 'Материал'), c.CONSTITUENT_ID, null), c.AT_WHOLE,
               t.LEVEL_NO + 1
        from Tree t
        join (select * from VCOMPOSITION_AT_BEFORE order by MECHANISM_ID, CONSTITUENT_ID) c
          on c.MECHANISM_ID = t.BELOW and t.AT_WHOLE = 1
        where t.LEVEL_NO < :Last_Level)
      select ID, CLASS, NAME, OWN, TOTAL, PARENT_ID, BELOW, AT_WHOLE, LEVEL_NO from Tree
      into :ID, :CLASS, :NAME, :Own, :Total, :PARENT_ID, :Below, :Below_At, :Level_No
  do
  if (ToParts = 0 or trim(CLASS) is distinct from 'Материал') then
  begin
    if (Relative = 1) then
      QUANTITY = Own;
    else
    begin
      /* A cycle raises its own exception rather than the overflow it leads to. */
      if (Total is null) then
      begin
        select count(*) from GetStructureAt_Paths(:Root, :ToParts) into :Paths;
        execute procedure Raise_Quantity_Overflow(:Root, :ID);
      end
      QUANTITY = Total;
    end
    suspend;
    if (Level_No = Last_Level
        and ((Below_At = 0 and exists (select 1 from TCOMPOSITION k where k.MECHANISM_ID = :Below))
             or (Below_At = 1 and exists (select 1 from TCOMPOSITION_AT k where k.MECHANISM_ID = :Below)))) then
    begin
      if (Level_No >= 2000) then
        exception E_STRUCTURE_TOO_DEEP;
      for select ID, CLASS, NAME, QUANTITY, PARENT_ID
          from GetStructureAt_TreeBelow(:ID, iif(:Relative = 1, 1, :Total), :Relative, :ToParts, :Level_No, :Root)
          into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
      do
        suspend;
    end
  end
end^

create procedure GetStructureAt_AsFull_MTA (
  Moment timestamp,
  Mechanism_ID integer,
  Multiply bigint,
  IsFollowMultiply char(1),
  IsTillMaterials char(1))
returns (
  ID integer,
  CLASS char(20),
  NAME char(80),
  QUANTITY bigint,
  PARENT_ID integer)
as
begin
  if (Mechanism_ID is null) then
    exit;
  execute procedure Journal_PrepareAt(:Moment);
  for select ID, CLASS, NAME, QUANTITY, PARENT_ID
      from GetStructureAt_TreeBelow(:Mechanism_ID, coalesce(:Multiply, 1),
                                    iif(:IsFollowMultiply is not distinct from 'F', 1, 0),
                                    iif(:IsTillMaterials is not distinct from 'F', 1, 0), 0, :Mechanism_ID)
      into :ID, :CLASS, :NAME, :QUANTITY, :PARENT_ID
  do
    suspend;
end^

SET TERM ; ^

/* The procedures read and write these whatever the rights of the user who calls them. */
grant select, insert, delete on TJOURNAL_AT to procedure Journal_PrepareAt;
grant select, insert, update, delete on TCOMPOSITION_AT to procedure Journal_PrepareAt;
grant select, insert, update, delete on TMECHANISM_AT to procedure Journal_PrepareAt;
grant select on TJOURNAL to procedure Journal_PrepareAt;
grant select on TJOURNAL_SINCE to procedure Journal_PrepareAt;
grant select on TCOMPOSITION to procedure Journal_PrepareAt;
grant select on TCOMPOSITION to view VCOMPOSITION_AT_TODAY;
grant select on TMECHANISM to view VCOMPOSITION_AT_TODAY;
grant select on TMECHANISM_AT to view VCOMPOSITION_AT_TODAY;
grant select on TCOMPOSITION_AT to view VCOMPOSITION_AT_BEFORE;
grant select on TMECHANISM to view VCOMPOSITION_AT_BEFORE;
grant select on TMECHANISM_AT to view VCOMPOSITION_AT_BEFORE;
grant select on TCOMPOSITION to view VCOMPOSITION_AT;
grant select on TCOMPOSITION_AT to view VCOMPOSITION_AT;
grant select on TMECHANISM_AT to view VCOMPOSITION_AT;
grant select on TMECHANISM to view VMECHANISM_AT;
grant select on TMECHANISM_AT to view VMECHANISM_AT;
grant execute on procedure Journal_PrepareAt to procedure GetStructureAt_AsDirect_T;
grant execute on procedure Journal_PrepareAt to procedure GetStructureAt_AsFull_TG;
grant execute on procedure Journal_PrepareAt to procedure GetStructureAt_AsInDirect_TG;
grant execute on procedure Journal_PrepareAt to procedure GetStructureAt_AsFull_MTA;
grant execute on procedure GetStructureAt_Paths to procedure GetStructureAt_Paths;
grant execute on procedure GetStructureAt_Paths to procedure GetStructureAt_AsFull_TG;
grant execute on procedure GetStructureAt_Paths to procedure GetStructureAt_AsInDirect_TG;
grant execute on procedure GetStructureAt_Paths to procedure GetStructureAt_TreeBelow;
grant execute on procedure GetStructureAt_TreeBelow to procedure GetStructureAt_TreeBelow;
grant execute on procedure GetStructureAt_TreeBelow to procedure GetStructureAt_AsFull_MTA;
grant execute on procedure Raise_Quantity_Overflow to procedure GetStructureAt_TreeBelow;
grant execute on procedure Quantity_Total to procedure GetStructureAt_AsFull_TG;
grant execute on procedure Quantity_Total to procedure GetStructureAt_AsInDirect_TG;
grant select on VCOMPOSITION_AT_TODAY to procedure GetStructureAt_AsDirect_T;
grant select on VCOMPOSITION_AT_TODAY to procedure GetStructureAt_Paths;
grant select on VCOMPOSITION_AT_TODAY to procedure GetStructureAt_AsInDirect_TG;
grant select on VCOMPOSITION_AT_TODAY to procedure GetStructureAt_TreeBelow;
grant select on VCOMPOSITION_AT_BEFORE to procedure GetStructureAt_AsDirect_T;
grant select on VCOMPOSITION_AT_BEFORE to procedure GetStructureAt_Paths;
grant select on VCOMPOSITION_AT_BEFORE to procedure GetStructureAt_AsInDirect_TG;
grant select on VCOMPOSITION_AT_BEFORE to procedure GetStructureAt_TreeBelow;
grant select on TCOMPOSITION_AT to procedure GetStructureAt_Paths;
grant select on TCOMPOSITION_AT to procedure GetStructureAt_AsInDirect_TG;
grant select on TCOMPOSITION_AT to procedure GetStructureAt_TreeBelow;
grant select on TCOMPOSITION to procedure GetStructureAt_Paths;
grant select on TCOMPOSITION to procedure GetStructureAt_AsInDirect_TG;
grant select on TCOMPOSITION to procedure GetStructureAt_TreeBelow;
grant select on TMECHANISM_AT to procedure GetStructureAt_AsDirect_T;
grant select on TMECHANISM_AT to procedure GetStructureAt_Paths;
grant select on TMECHANISM_AT to procedure GetStructureAt_TreeBelow;
grant select on TMECHANISM to procedure GetStructureAt_AsFull_TG;
grant select on TMECHANISM to procedure GetStructureAt_AsInDirect_TG;
grant select on TMECHANISM_AT to procedure GetStructureAt_AsFull_TG;
grant select on TMECHANISM_AT to procedure GetStructureAt_AsInDirect_TG;

commit;

/*
  The mechanism itself as it stood at a moment, so that a view of the moment
  names it as it was named then: its class and name at the moment, no row
  when it was not in the catalogue then. It prepares the moment itself.
*/
SET TERM ^ ;

create procedure GetMechanismAt (
  Moment timestamp,
  Mechanism_ID integer)
returns (
  ID integer,
  CLASS char(20),
  NAME char(80))
as
begin
  if (Mechanism_ID is null) then
    exit;
  execute procedure Journal_PrepareAt(:Moment);
  for select ID, CLASS, NAME from VMECHANISM_AT where ID = :Mechanism_ID
      into :ID, :CLASS, :NAME
  do
    suspend;
end^

SET TERM ; ^

grant execute on procedure Journal_PrepareAt to procedure GetMechanismAt;
grant select on VMECHANISM_AT to procedure GetMechanismAt;

commit;

/*
  The cycle that a breakdown (Users 0) or a where-used (Users 1) of
  Mechanism_ID runs into, so that a client can name it where
  E_STRUCTURE_TOO_DEEP alone cannot: its mechanisms in order, STEP_NO 1 first,
  each next one a constituent (Users 1: a user) of the one before, and the
  first one again of the last. No rows when none is reachable: the breakdown
  is only too deep. Only the path to the first cycle found is walked, whatever
  the mode of the view that failed. With a Moment, the breakdown (Users is not
  read) of the composition as it stood then, its mechanisms named as they were
  then, so that a failed view of the moment names its own cycle and not one of
  today's catalogue: the walk prepares the moment and reads VCOMPOSITION_AT
  and VMECHANISM_AT, one mechanism's rows at a time (no join with their
  unions).

  A depth-first walk with TSTRUCTURE_CYCLE_WALK as its stack: each mechanism
  is entered once (STATE 1 while it is on the path, at DEPTH, 2 once all it
  leads to is known to hold no cycle) and each composition row is read once,
  by the key's order from LAST_ID, the row tried last; no depth is too deep.
*/
create global temporary table TSTRUCTURE_CYCLE_WALK (
  ID      integer not null,
  STATE   smallint not null,
  DEPTH   integer not null,
  LAST_ID bigint not null,
  constraint PK_TSTRUCTURE_CYCLE_WALK primary key (ID)
) on commit delete rows;

create index IX_TSTRUCTURE_CYCLE_WALK_DEPTH on TSTRUCTURE_CYCLE_WALK (DEPTH);

SET TERM ^ ;

create procedure GetStructure_Cycle (
  Mechanism_ID integer,
  Users smallint = 0,
  Moment timestamp = null)
returns (
  STEP_NO integer,
  ID integer,
  CLASS char(20),
  NAME char(80))
as
declare variable Top integer;
declare variable Top_Depth integer;
declare variable Last_Id bigint;
declare variable Next_Id integer;
declare variable Next_State smallint;
declare variable Next_Depth integer;
declare variable Found integer;
begin
  if (Mechanism_ID is null) then
    exit;
  if (Moment is not null) then
    execute procedure Journal_PrepareAt(:Moment);
  delete from TSTRUCTURE_CYCLE_WALK;
  insert into TSTRUCTURE_CYCLE_WALK (ID, STATE, DEPTH, LAST_ID)
    values (:Mechanism_ID, 1, 0, -2147483649);
  Top = Mechanism_ID;
  Top_Depth = 0;
  Last_Id = -2147483649;
  while (Top is not null and Found is null) do
  begin
    Next_Id = null;
    if (Moment is not null) then
      select min(c.CONSTITUENT_ID)
      from VCOMPOSITION_AT c
      where c.MECHANISM_ID = :Top and c.CONSTITUENT_ID > :Last_Id
      into :Next_Id;
    else if (Users = 1) then
      select first 1 c.MECHANISM_ID
      from TCOMPOSITION c
      where c.CONSTITUENT_ID = :Top and c.MECHANISM_ID > :Last_Id
      order by c.CONSTITUENT_ID, c.MECHANISM_ID
      into :Next_Id;
    else
      select first 1 c.CONSTITUENT_ID
      from TCOMPOSITION c
      where c.MECHANISM_ID = :Top and c.CONSTITUENT_ID > :Last_Id
      order by c.MECHANISM_ID, c.CONSTITUENT_ID
      into :Next_Id;
    if (Next_Id is null) then
    begin
      /* Nothing below Top leads into a cycle: back to the mechanism above it. */
      update TSTRUCTURE_CYCLE_WALK set STATE = 2 where ID = :Top;
      Top = null;
      Top_Depth = Top_Depth - 1;
      select ID, LAST_ID from TSTRUCTURE_CYCLE_WALK
      where DEPTH = :Top_Depth and STATE = 1
      into :Top, :Last_Id;
    end
    else
    begin
      Last_Id = Next_Id;
      update TSTRUCTURE_CYCLE_WALK set LAST_ID = :Next_Id where ID = :Top;
      Next_State = null;
      select STATE, DEPTH from TSTRUCTURE_CYCLE_WALK where ID = :Next_Id
      into :Next_State, :Next_Depth;
      if (Next_State is null) then
      begin
        Top_Depth = Top_Depth + 1;
        insert into TSTRUCTURE_CYCLE_WALK (ID, STATE, DEPTH, LAST_ID)
          values (:Next_Id, 1, :Top_Depth, -2147483649);
        Top = Next_Id;
        Last_Id = -2147483649;
      end
      else if (Next_State = 1) then
        Found = Next_Depth;
    end
  end
  if (Found is not null and Moment is null) then
    for select w.DEPTH - :Found + 1, w.ID, m.CLASS, m.NAME
        from TSTRUCTURE_CYCLE_WALK w
        join TMECHANISM m on m.ID = w.ID
        where w.STATE = 1 and w.DEPTH >= :Found
        order by w.DEPTH
        into :STEP_NO, :ID, :CLASS, :NAME
    do
      suspend;
  else if (Found is not null) then
    for select w.DEPTH - :Found + 1, w.ID
        from TSTRUCTURE_CYCLE_WALK w
        where w.STATE = 1 and w.DEPTH >= :Found
        order by w.DEPTH
        into :STEP_NO, :ID
    do
    begin
      CLASS = null;
      NAME = null;
      select CLASS, NAME from VMECHANISM_AT where ID = :ID into :CLASS, :NAME;
      suspend;
    end
  delete from TSTRUCTURE_CYCLE_WALK;
end^

/* GetStructure_Cycle of a breakdown at the moment. */
create procedure GetStructureAt_Cycle (
  Moment timestamp,
  Mechanism_ID integer)
returns (
  STEP_NO integer,
  ID integer,
  CLASS char(20),
  NAME char(80))
as
begin
  if (Mechanism_ID is null) then
    exit;
  /* No moment is refused as by the other procedures of the moment, not read as today. */
  if (Moment is null) then
    execute procedure Journal_PrepareAt(null);
  for select STEP_NO, ID, CLASS, NAME
      from GetStructure_Cycle(:Mechanism_ID, 0, :Moment)
      into :STEP_NO, :ID, :CLASS, :NAME
  do
    suspend;
end^

SET TERM ; ^

/* The walk reads and writes these whatever the rights of the user who calls it. */
grant select, insert, update, delete on TSTRUCTURE_CYCLE_WALK to procedure GetStructure_Cycle;
grant select on TCOMPOSITION to procedure GetStructure_Cycle;
grant select on TMECHANISM to procedure GetStructure_Cycle;
grant execute on procedure Journal_PrepareAt to procedure GetStructure_Cycle;
grant select on VCOMPOSITION_AT to procedure GetStructure_Cycle;
grant select on VMECHANISM_AT to procedure GetStructure_Cycle;
grant execute on procedure GetStructure_Cycle to procedure GetStructureAt_Cycle;
grant execute on procedure Journal_PrepareAt to procedure GetStructureAt_Cycle;

commit;
