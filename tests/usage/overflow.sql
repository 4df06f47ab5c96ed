/*
  One total beyond the 64-bit range: the screw 30 is in the assemblies 11,
  12 and 13, 2,000,000,000 in each, and each of them is in the stand 1
  2,000,000,000 times, so that each path gives 4*10^18 but the stand's
  total is 1.2*10^19. The stand 2 holds three screws: its total fits.
*/

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Стенд Т');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Прибор', 'Стенд У');
insert into TMECHANISM (ID, CLASS, NAME) values (11, 'Узел', 'Узел А1');
insert into TMECHANISM (ID, CLASS, NAME) values (12, 'Узел', 'Узел А2');
insert into TMECHANISM (ID, CLASS, NAME) values (13, 'Узел', 'Узел А3');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Винт');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 11, 2000000000);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 12, 2000000000);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 13, 2000000000);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 30, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 30, 2000000000);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (12, 30, 2000000000);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (13, 30, 2000000000);

commit;
