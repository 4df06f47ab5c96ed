/* Rows for the data layer tests: 2500 mechanisms of the five classes and the two accounts. */
SET TERM ^ ;
execute block as
  declare i integer = 1;
  declare c varchar(10);
begin
  while (i <= 2500) do
  begin
    c = decode(mod(i, 5), 0, 'Прибор', 1, 'Модуль', 2, 'Узел', 3, 'Деталь', 'Материал');
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, :c, 'Механизм ' || :i);
    i = i + 1;
  end
end^
SET TERM ; ^
insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');
commit;
