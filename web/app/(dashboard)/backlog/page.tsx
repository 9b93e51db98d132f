import { BacklogPage } from "@/components/backlog/backlog-page";

export default function BacklogRoute() {
  return <BacklogPage />;
}
