/*
  A small catalogue for the exports: names with what CSV must quote (a ";",
  quotes, a line break), a composition four levels deep, and so many
  materials that the mechanism list has 10,000 rows.
*/

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Стенд "Контроль-1"; поверочный');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Модуль', 'Блок питания');
insert into TMECHANISM (ID, CLASS, NAME) values (20, 'Узел', 'Плата управления');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Винт М4; оцинкованный');
insert into TMECHANISM (ID, CLASS, NAME) values (31, 'Деталь', 'Шайба' || ascii_char(13) || ascii_char(10) || 'пружинная');
insert into TMECHANISM (ID, CLASS, NAME) values (32, 'Деталь', 'Кольцо "уплотнительное"');
insert into TMECHANISM (ID, CLASS, NAME) values (40, 'Материал', 'Припой ПОС-61');
insert into TMECHANISM (ID, CLASS, NAME) values (41, 'Материал', 'Лак');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 30, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 20, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 31, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 32, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 40, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (30, 41, 1);

SET TERM ^ ;
execute block as
  declare i integer = 0;
begin
  while (i < 9992) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (100000 + :i, 'Материал', 'Материал № ' || :i);
    i = i + 1;
  end
end^
SET TERM ; ^

commit;
