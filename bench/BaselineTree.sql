/*
  The tree procedure as it stood before the recursive query: two levels per
  nested call, so that a row passes up through half as many calls as it is
  deep. The benchmarks create it beside the catalogue's own procedures and
  time the tree rebuild with both in the same run.
*/

SET TERM ^ ;

create procedure Baseline_AsFull_MTA (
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
              from Baseline_AsFull_MTA(:GrandchildID, :GrandchildQuantity, :IsFollowMultiply, :IsTillMaterials)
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

SET TERM ; ^

commit;
