/* The find fixture: device 1 in three levels, and 2,500 parts after it, so
   that the list holds more rows than one fetch and a rotor far down. */
insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Анализатор');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Модуль', 'Блок питания');
insert into TMECHANISM (ID, CLASS, NAME) values (11, 'Модуль', 'Блок управления');
insert into TMECHANISM (ID, CLASS, NAME) values (100, 'Узел', 'Трансформатор');
insert into TMECHANISM (ID, CLASS, NAME) values (101, 'Узел', 'Выпрямитель');
insert into TMECHANISM (ID, CLASS, NAME) values (102, 'Узел', 'Плата');
insert into TMECHANISM (ID, CLASS, NAME) values (1000, 'Деталь', 'Сердечник');
insert into TMECHANISM (ID, CLASS, NAME) values (1001, 'Деталь', 'Резистор');
insert into TMECHANISM (ID, CLASS, NAME) values (1002, 'Деталь', 'Конденсатор');
insert into TMECHANISM (ID, CLASS, NAME) values (5001, 'Материал', 'Медь');
SET TERM ^ ;
execute block as
  declare i integer = 2000;
begin
  while (i < 4500) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, 'Деталь', iif(:i = 4400, 'Ротор', 'Винт ' || :i));
    i = i + 1;
  end
end^
SET TERM ; ^
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 11, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 100, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 101, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 102, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (100, 1000, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (100, 5001, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 1001, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 1002, 4);
insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');
commit;
